#include "DockerInfo.h"

#include <QStringList>

namespace {

// An optional sign, then ASCII digits only, fitting 64 bits: no spaces, nothing empty.
std::optional<qint64> strictInteger(const QString& piece) {
    qsizetype i = 0;
    if (i < piece.size() && (piece[i] == QLatin1Char('+') || piece[i] == QLatin1Char('-')))
        ++i;
    if (i == piece.size())
        return std::nullopt;
    for (qsizetype j = i; j < piece.size(); ++j)
        if (piece[j] < QLatin1Char('0') || piece[j] > QLatin1Char('9'))
            return std::nullopt;
    bool ok = false;
    const qint64 value = piece.toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return value;
}

} // namespace

std::optional<DockerInfo> DockerInfo::parse(const QString& text) {
    const QStringList pieces = text.trimmed().split(QLatin1Char('|'), Qt::KeepEmptyParts);
    if (pieces.size() < 3)
        return std::nullopt;
    const std::optional<qint64> cpus = strictInteger(pieces[0]);
    if (!cpus)
        return std::nullopt;
    const std::optional<qint64> memBytes = strictInteger(pieces[1]);
    if (!memBytes)
        return std::nullopt;
    DockerInfo info;
    info.cpus = *cpus;
    info.memBytes = *memBytes;
    info.serverVersion = pieces[2];
    return info;
}
