#pragma once

#include "DockerInfo.h"
#include "Platform/FileSystem.h"
#include "Platform/Platform.h"
#include "Requirements.h"
#include "Util/Timeouts.h"

#include <QString>

#include <optional>

namespace Checks {

// missing, notRunning(reason) or running(info). Equality compares the kind and that kind's payload only.
struct DockerState {
    enum class Kind { missing, notRunning, running };
    Kind kind = Kind::missing;
    QString reason;  // notRunning
    DockerInfo info; // running
    // running: the oldest Compose the payload's script accepts, when the payload names it
    std::optional<Requirements::Minimum> composeMinimum;

    static DockerState missing() { return {}; }
    static DockerState notRunning(QString reason) { return {Kind::notRunning, std::move(reason), {}, {}}; }
    static DockerState running(DockerInfo info, std::optional<Requirements::Minimum> composeMinimum = std::nullopt) {
        return {Kind::running, {}, std::move(info), std::move(composeMinimum)};
    }

    bool isRunning() const { return kind == Kind::running; }
    // running: whether the script will find the Compose it needs (see Requirements::judge).
    Requirements::Compose compose() const { return Requirements::judge(info.composeVersion, composeMinimum); }
    bool operator==(const DockerState& other) const;
};

// The format text docker info is asked to print.
extern const QString infoFormat;

bool macOSSupported(const Platform::OSVersion& version);
QString macOSVersionString(const Platform::OSVersion& version);

// Free space in gigabytes of 2^30 bytes on the volume of the folder or of its nearest existing ancestor; absent
// when it cannot be measured.
std::optional<double> freeGB(const QString& near);

// Blocks for up to two program runs (docker info, then docker compose version, each with its time-out of limits and
// the terminate grace): call it off the UI thread.
DockerState docker(const Timeouts& limits);
// The same; a running Docker's state also carries the oldest Compose the payload in that folder accepts.
DockerState docker(const std::optional<QString>& payload, const Timeouts& limits);
DockerState docker(const QString& home, const std::optional<QString>& inheritedPath, const FileSystem& fm,
                   const Timeouts& limits);

} // namespace Checks
