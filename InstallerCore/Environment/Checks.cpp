/*
 * Finds out what the machine offers: its macOS version, free disk space and the state of Docker.
 * The Docker check goes in steps, each needing the one before: find the command, ask the daemon
 * for its figures, then ask for the Compose version. It waits for the commands it runs, within the
 * given limits.
 */
#include "Checks.h"

#include "DockerLocator.h"
#include "Process/SearchPath.h"
#include "Process/Shell.h"
#include "Util/Paths.h"
#include "Util/Units.h"

#include <QFileInfo>

namespace Checks {

namespace {} // namespace

// Compares only the fields that mean something for the kind, so a leftover value elsewhere does
// not make two states differ.
bool DockerState::operator==(const DockerState& other) const {
    if (kind != other.kind)
        return false;
    switch (kind) {
    case Kind::missing:
        return true;
    case Kind::notRunning:
        return reason == other.reason;
    case Kind::running:
        return info == other.info && composeMinimum == other.composeMinimum;
    }
    return false;
}

// Field order and separator must match what DockerInfo::parse reads; a result looks like
// 8|8589934592|27.1.1.
const QString infoFormat = QStringLiteral("{{.NCPU}}|{{.MemTotal}}|{{.ServerVersion}}");

bool macOSSupported(const Platform::OSVersion& version) {
    return version.major >= 14;
}

// A patch of zero is dropped: 14.5.0 becomes "14.5".
QString macOSVersionString(const Platform::OSVersion& version) {
    QString text = QString::number(version.major) + QLatin1Char('.') + QString::number(version.minor);
    if (version.patch > 0)
        text += QLatin1Char('.') + QString::number(version.patch);
    return text;
}

std::optional<double> freeGB(const QString& near) {
    QString path = near;
    // The folder may not exist yet, so this climbs to the nearest ancestor that does: for
    // /data/new/results with only /data present, /data is measured.
    while (!QFileInfo::exists(path) && path != QLatin1String("/")) {
        const QString parent = Paths::parent(path);
        // A path that is its own parent would otherwise loop forever.
        if (parent == path)
            break;
        path = parent;
    }
    if (path.isEmpty())
        return std::nullopt;
    const std::optional<qint64> available = Platform::availableBytes(path);
    if (!available)
        return std::nullopt;
    return Units::gib(*available);
}

DockerState docker(const Timeouts& limits) {
    return docker(Platform::homeDir(), SearchPath::inherited(), FileSystem::standard(), limits);
}

DockerState docker(const std::optional<QString>& payload, const Timeouts& limits) {
    DockerState state = docker(limits);
    // The minimum matters only for a running Docker, so the payload is not read otherwise.
    if (state.isRunning() && payload)
        state.composeMinimum = Requirements::composeMinimumIn(*payload);
    return state;
}

DockerState docker(const QString& home, const std::optional<QString>& inheritedPath, const FileSystem& fm,
                   const Timeouts& limits) {
    const std::optional<QString> command = DockerLocator::docker(home, inheritedPath, fm);
    // Desktop without a usable command counts as not running, with an empty reason.
    if (!command)
        return DockerLocator::desktopInstalled(home, fm) ? DockerState::notRunning(QString()) : DockerState::missing();

    const Shell::Result info = Shell::run(*command, {QStringLiteral("info"), QStringLiteral("--format"), infoFormat},
                                          std::nullopt, limits.dockerInfo, limits.terminateGrace);
    // A failed command and unreadable output end alike: not running, with the output as the
    // reason.
    std::optional<DockerInfo> parsed = info.status == 0 ? DockerInfo::parse(info.output) : std::nullopt;
    if (!parsed)
        return DockerState::notRunning(info.output.trimmed());

    const Shell::Result compose =
        Shell::run(*command, {QStringLiteral("compose"), QStringLiteral("version"), QStringLiteral("--short")},
                   std::nullopt, limits.composeVersion, limits.terminateGrace);
    // A failure here leaves the version absent, and Docker still counts as running.
    if (compose.status == 0)
        parsed->composeVersion = compose.output.trimmed();
    return DockerState::running(*parsed);
}

} // namespace Checks
