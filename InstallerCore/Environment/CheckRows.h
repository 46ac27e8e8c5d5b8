#pragma once

#include "Checks.h"
#include "Config/Lang.h"
#include "DockerInfo.h"
#include "Platform/Platform.h"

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
// Absent: no check has finished yet (busy). notRunning is busy while a check is under way, else fail.
Row docker(const std::optional<Checks::DockerState>& docker, bool checking, Lang lang);
// The running Docker's CPUs and memory: ok with the sizing profile found, warn when none is.
Row resources(const DockerInfo& info, Lang lang);
// warn below 20 GB free (the unrounded value); the number shown is rounded to whole gigabytes.
Row disk(double freeGB, Lang lang);

} // namespace CheckRows
