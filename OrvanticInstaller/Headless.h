#pragma once

#include "Config/InstallConfig.h"
#include "Environment/Checks.h"
#include "Util/Timeouts.h"

#include <QString>

#include <functional>
#include <optional>
#include <variant>

// One install, update, repair or uninstall without a window, from a JSON configuration file. Prints the run's output
// as it comes and one "RESULT: " line; answers the exit status: 0 success, 1 the run or its preconditions failed or
// a quit signal ended it, 2 the configuration could not be read or there is no payload. Needs no display and no
// application object. Every thread it starts has been joined when it returns.
namespace Headless {

// What the caller decides: the payload folder given on the command line (absent: the one the program carries), the
// time-outs, and the descriptors of standard output and standard error.
struct Options {
    std::optional<QString> payload;
    Timeouts limits;
    int out = 1;
    int err = 2;
};

int run(const QString& configPath, const Options& options);

// What the steps before a run found, for the run to use: the configuration as it will run (the folder's "~"
// expanded), the payload's folder and Docker's state (running).
struct PreRun {
    InstallConfig config;
    QString payload;
    Checks::DockerState docker;
};

// Where those steps write: problems to error, the "docker: " line to line. interrupted, when given, answers the quit
// signal that has come (QuitPipe::interrupted); the steps end with interruptedLine() when one has.
struct Printer {
    std::function<void(const QString&)> error;
    std::function<void(const QString&)> line;
    std::function<std::optional<int>()> interrupted;
};

// "ERROR: Interrupted by SIGINT; nothing was changed." ("HATA: SIGINT ile kesildi; hiçbir şey değiştirilmedi."):
// the steps before a run (or a dry run) were ended by the signal.
QString interruptedLine(Lang lang, int signal);

// The steps before a run, in order: reading and decoding the file, the payload (options.payload or the bundled one),
// validation with the port probe, for an install the folder that already holds one, Docker's state (within
// options.limits) and its "docker: " line. Changes nothing on disk. Answers what the run needs, or the exit status of
// the first step that refuses (2: the file or the payload, 1: the rest, and an interrupt) after its lines were
// printed. Prints only through out.
std::variant<PreRun, int> prepare(const QString& configPath, const Options& options, const Printer& out);

} // namespace Headless
