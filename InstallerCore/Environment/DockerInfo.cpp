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

// Bounds past which a reported size cannot describe a real machine: such values are treated like unreadable ones.
constexpr qint64 maxCpus = 1 << 20;
constexpr qint64 maxMemBytes = qint64(1) << 50; // one pebibyte

} // namespace

std::optional<DockerInfo> DockerInfo::parse(const QString& text) {
    const QStringList pieces = text.trimmed().split(QLatin1Char('|'), Qt::KeepEmptyParts);
    if (pieces.size() < 3)
        return std::nullopt;
    const std::optional<qint64> cpus = strictInteger(pieces[0]);
    if (!cpus || *cpus < 0 || *cpus > maxCpus)
        return std::nullopt;
    const std::optional<qint64> memBytes = strictInteger(pieces[1]);
    if (!memBytes || *memBytes < 0 || *memBytes > maxMemBytes)
        return std::nullopt;
    DockerInfo info;
    info.cpus = *cpus;
    info.memBytes = *memBytes;
    info.serverVersion = pieces[2];
    return info;
}
