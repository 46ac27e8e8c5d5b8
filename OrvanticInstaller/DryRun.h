#pragma once

#include "Headless.h"

#include <QString>

// --headless-config FILE --dry-run: whether the headless run would go through, without starting it. The same steps
// before the run, with the same lines and statuses; then one "check: " line per environment check as the wizard's
// checks page judges it, the command the run would execute ("would run: "), and "RESULT: ok dry-run" with status 0.
// A step that refuses ends it as it ends the run: its lines on standard error, no RESULT line, status 1 (or 2).
// Docker without the Compose the payload's script needs refuses too, after the check lines: the script would stop
// at its first step.
// Creates and changes nothing: no folder, no payload copy, no log, no remembered folder; Docker is only asked about
// its state.
namespace DryRun {

// options as for the headless run (Headless::Options).
int run(const QString& configPath, const Headless::Options& options);

} // namespace DryRun
