#pragma once

#include "DockerInfo.h"
#include "Environment/FileSystem.h"
#include "Platform/Platform.h"

#include <QString>

#include <optional>

namespace Checks {

// missing, notRunning(reason) or running(info). Equality compares the kind and that kind's payload only.
struct DockerState {
    enum class Kind { missing, notRunning, running };
    Kind kind = Kind::missing;
    QString reason;  // notRunning
    DockerInfo info; // running

    static DockerState missing() { return {}; }
    static DockerState notRunning(QString reason) { return {Kind::notRunning, std::move(reason), {}}; }
    static DockerState running(DockerInfo info) { return {Kind::running, {}, std::move(info)}; }

    bool isRunning() const { return kind == Kind::running; }
    bool operator==(const DockerState& other) const;
};

// The format text docker info is asked to print.
extern const QString infoFormat;

bool macOSSupported(const Platform::OSVersion& version);
QString macOSVersionString(const Platform::OSVersion& version);
bool appleSilicon();

// Free space in gigabytes of 2^30 bytes on the volume of the folder or of its nearest existing ancestor; absent
// when it cannot be measured.
std::optional<double> freeGB(const QString& near);

// Blocks for up to two program runs (20 s + 15 s and their grace periods): call it off the UI thread.
DockerState docker();
DockerState docker(const QString& home, const std::optional<QString>& inheritedPath, const FileSystem& fm);

} // namespace Checks
