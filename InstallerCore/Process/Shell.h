#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

// Runs one short external program to its end: absolute path, argument list, a time-out — and, the name
// notwithstanding, never through a shell: nothing in a path or an argument is ever read as shell syntax.
//
// The program leads a process group of its own. One that outlives its time-out, or an interrupt, is ended with
// everything it started: SIGTERM to the group, and SIGKILL for what is left after the caller's terminate grace; run()
// reaps it before it returns, so no thread and no zombie is left behind. (A process the system cannot end even with
// SIGKILL — stuck in the kernel — is let go after a short wait, with a warning.)
namespace Shell {

struct Result {
    int status = 0; // the program's status, or one of the values below
    QString output; // stdout and stderr as they arrived through one pipe, UTF-8 with U+FFFD for bad bytes
    bool operator==(const Result&) const = default;
};

// Result::status when the program could not start (output: why), when it outlived its time-out, and when an interrupt
// ended it (see below). output holds what the program printed until it ended.
constexpr int notStarted = -1;
constexpr int timedOut = -2;
constexpr int interrupted = -3;

// Blocks the caller. env absent means this process's environment; either way PATH is widened with
// SearchPath::widened. stdin is the null device. timeout covers the output and the exit alike; terminateGrace is
// how long a program asked to end (SIGTERM) has before it is killed.
Result run(const QString& executable, const QStringList& arguments, const std::optional<QMap<QString, QString>>& env,
           std::chrono::milliseconds timeout, std::chrono::milliseconds terminateGrace);

// A descriptor every run that starts afterwards watches beside its program's output: once it is readable (nothing
// here reads from it) the run ends its program at once and answers `interrupted`, and so does every later run while
// it stays readable. For a process that is to stop as a whole, such as the reading end of the quit signals' pipe, set
// before its first run; -1 (the start) watches none. The descriptor must stay open while it is set.
void setInterruptDescriptor(int fd);

// Ends the program of every run in flight in this process now, as an interrupt does (runs that start later are not
// affected). For an owner that is going and waits for its work to end.
void interruptRunning();

} // namespace Shell
