#pragma once

#include "Checks.h"
#include "Config/Lang.h"
#include "DockerInfo.h"
#include "Platform/Platform.h"
#include "Requirements.h"

#include <QString>

#include <optional>

// What the environment checks tell the user, one row per check: its state, a title and a detail, in one language.
// The wizard's checks page draws these rows and the headless dry run prints them, so both judge and word alike.
namespace CheckRows {

enum class State { ok, warn, fail, busy };

struct Row {
    State state = State::busy;
    QString title;
    QString detail; // may be empty

    bool operator==(const Row&) const = default;
};

// "ok", "warn", "fail" or "busy".
QString stateName(State state);

// fail below macOS 14, with the requirement as its detail.
Row macOS(const Platform::OSVersion& version, Lang lang);
Row processor(bool appleSilicon, Lang lang);
// Absent: no check has finished yet (busy). notRunning is busy while a check is under way, else fail. Running
// without the Compose the payload's script needs: warn, with composeNeeded after the versions.
Row docker(const std::optional<Checks::DockerState>& docker, bool checking, Lang lang);
// A running Docker's Compose on a row of its own (the dry run's): ok with its version, fail when it is missing or
// older than the payload's minimum ("not found" or the version as the detail).
Row compose(const Checks::DockerState& docker, Lang lang);
// "Docker Compose 2.20 or later is needed; update Docker Desktop." with the payload's minimum, or without one
// "Docker Compose is needed; update Docker Desktop."
QString composeNeeded(const std::optional<Requirements::Minimum>& minimum, Lang lang);
// Why the script would stop at a running Docker's Compose ("Docker Compose was not found." or "Docker Compose 2.19.1
// is too old.") followed by composeNeeded; empty when it would not, or when Docker does not run.
QString composeProblem(const Checks::DockerState& docker, Lang lang);
// The running Docker's CPUs and memory: ok with the sizing profile found, warn when none is.
Row resources(const DockerInfo& info, Lang lang);
// warn below 20 GB free (the unrounded value); the number shown is rounded to whole gigabytes.
Row disk(double freeGB, Lang lang);

} // namespace CheckRows
