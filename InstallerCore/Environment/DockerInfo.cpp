#include "DockerInfo.h"

#include "Util/Integer.h"

#include <QStringList>

namespace {

// Bounds past which a reported size cannot describe a real machine: such values are treated like unreadable ones.
constexpr qint64 maxCpus = 1 << 20;
constexpr qint64 maxMemBytes = qint64(1) << 50; // one pebibyte

} // namespace

std::optional<DockerInfo> DockerInfo::parse(const QString& text) {
    const QStringList pieces = text.trimmed().split(QLatin1Char('|'), Qt::KeepEmptyParts);
    if (pieces.size() < 3)
        return std::nullopt;
    const std::optional<qint64> cpus = Integer::parse(pieces[0], 0, maxCpus);
    if (!cpus)
        return std::nullopt;
    const std::optional<qint64> memBytes = Integer::parse(pieces[1], 0, maxMemBytes);
    if (!memBytes)
        return std::nullopt;
    DockerInfo info;
    info.cpus = *cpus;
    info.memBytes = *memBytes;
    info.serverVersion = pieces[2];
    return info;
}
