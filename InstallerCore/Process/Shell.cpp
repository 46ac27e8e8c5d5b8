#include "Shell.h"

#include "ChildProcess.h"
#include "Platform/Platform.h"
#include "SearchPath.h"
#include "Util/Diagnostics.h"
#include "WakePipe.h"

#include <QByteArray>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <mutex>
#include <thread>
#include <vector>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace Shell {

namespace {

using Clock = std::chrono::steady_clock;

// How long a program is waited for after SIGKILL before it is let go.
constexpr std::chrono::milliseconds killWait{2000};
// The longest single wait for output, so that a deadline far away is still met exactly.
constexpr int longestPollMs = 60000;

std::atomic<int> interruptFd{-1};

// The runs in flight, each known by the pipe that wakes its waits.
struct InFlight {
    std::mutex mutex;
    std::vector<const WakePipe*> runs;
};

InFlight& inFlight() {
    static InFlight registry;
    return registry;
}

// Lists a run's wake pipe for interruptRunning() while the run lasts.
class Listed {
public:
    explicit Listed(const WakePipe& wake) : wake_(wake) {
        InFlight& registry = inFlight();
        const std::lock_guard<std::mutex> lock(registry.mutex);
        registry.runs.push_back(&wake_);
    }
    ~Listed() {
        InFlight& registry = inFlight();
        const std::lock_guard<std::mutex> lock(registry.mutex);
        registry.runs.erase(std::remove(registry.runs.begin(), registry.runs.end(), &wake_), registry.runs.end());
    }
    Listed(const Listed&) = delete;
    Listed& operator=(const Listed&) = delete;

private:
    const WakePipe& wake_;
};

enum class Ready { output, interrupt, nothing };

// The waits of one run: for its output, or for nothing but time, and (unless made without a wake pipe, for the end of
// a program that is being ended anyway) for an interrupt: the run's own wake pipe, and the process's interrupt
// descriptor as it was when the run started.
// A watched descriptor that poll() reports as unusable is left out from then on, and a poll() that fails waits out
// its time instead, so neither turns a wait into a loop that spins.
class Waits {
public:
    explicit Waits(const WakePipe* wake)
        : wakeFd_(wake ? wake->readFd() : -1), watchedInterrupt_(wake ? interruptFd.load() : -1) {}

    // Waits at most timeoutMs for fd (none when -1) to be readable or closed, or for an interrupt.
    Ready wait(int fd, int timeoutMs) {
        pollfd fds[3] = {{fd, POLLIN, 0}, {wakeFd_, POLLIN, 0}, {watchedInterrupt_, POLLIN, 0}};
        const int r = ::poll(fds, 3, timeoutMs);
        if (r < 0) {
            const int error = errno;
            if (error != EINTR) {
                qCWarning(lcChecks, "cannot wait for a command: poll: %s",
                          qUtf8Printable(Diagnostics::errorText(error)));
                std::this_thread::sleep_for(std::chrono::milliseconds(std::clamp(timeoutMs, 1, 50)));
            }
            return Ready::nothing;
        }
        if ((fds[1].revents & POLLIN) != 0 || (fds[2].revents & POLLIN) != 0)
            return Ready::interrupt;
        if (fds[1].revents != 0) {
            qCWarning(lcChecks, "the wake-up pipe of a command cannot be watched; it is left out");
            wakeFd_ = -1;
        }
        if (fds[2].revents != 0) {
            qCWarning(lcChecks, "the interrupt descriptor %d cannot be watched; it is left out", watchedInterrupt_);
            watchedInterrupt_ = -1;
        }
        return fds[0].revents != 0 ? Ready::output : Ready::nothing;
    }

private:
    int wakeFd_;
    int watchedInterrupt_;
};

enum class Read { endOfFile, deadline, interrupted };

int millisecondsUntil(Clock::time_point deadline) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return int(std::clamp<qint64>(left, 0, longestPollMs));
}

// Reads fd into collected until end of file, the deadline or an interrupt. The reading happens on the caller's
// thread: the pipe never fills up while the caller waits, and nothing is left blocked once it gives up.
Read readUntil(int fd, QByteArray& collected, Clock::time_point deadline, Waits& waits) {
    char chunk[64 * 1024];
    for (;;) {
        const int left = millisecondsUntil(deadline);
        if (left <= 0)
            return Read::deadline;
        const Ready ready = waits.wait(fd, left);
        if (ready == Ready::interrupt)
            return Read::interrupted;
        if (ready == Ready::nothing)
            continue;
        const ssize_t n = ChildProcess::readSome(fd, chunk, sizeof chunk);
        if (n < 0)
            qCWarning(lcChecks, "cannot read a command's output: %s", qUtf8Printable(Diagnostics::errorText(errno)));
        if (n <= 0)
            return Read::endOfFile;
        collected.append(chunk, qsizetype(n));
    }
}

struct Exit {
    std::optional<int> status; // absent: still running at the deadline, or interrupted
    bool interrupted = false;
};

// Waits for the program to end until the deadline (or an interrupt) and reaps it. No call waits for one child with a
// time limit everywhere: it looks often at first (most programs end right after closing their output), then less
// often, watching for an interrupt in between.
Exit waitForExit(pid_t pid, Clock::time_point deadline, Waits& waits) {
    int pause = 1;
    for (;;) {
        int status = 0;
        const pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid)
            return {ChildProcess::exitStatus(status)};
        if (r < 0 && errno != EINTR) {
            qCWarning(lcChecks, "cannot wait for command %d: %s", int(pid),
                      qUtf8Printable(Diagnostics::errorText(errno)));
            return {-1};
        }
        const int left = millisecondsUntil(deadline);
        if (left <= 0)
            return {};
        if (waits.wait(-1, std::min(pause, left)) == Ready::interrupt)
            return {std::nullopt, true};
        pause = std::min(pause * 2, 50);
    }
}

void signalGroup(pid_t group, int signal) {
    if (::kill(-group, signal) != 0 && errno != ESRCH)
        qCWarning(lcChecks, "cannot signal the group of command %d: %s", int(group),
                  qUtf8Printable(Diagnostics::errorText(errno)));
}

// Ends the program's process group, which still holds the program (it has not been reaped, so the group's id is
// still its own): SIGTERM, then SIGKILL to what is left after the grace; reads its output meanwhile, and reaps it.
void endGroup(const ChildProcess::Started& child, QByteArray& collected, bool endOfFile,
              std::chrono::milliseconds terminateGrace) {
    Waits waits(nullptr); // ending anyway: no interrupt shortens this
    signalGroup(child.pid, SIGTERM);
    const Clock::time_point graceEnd = Clock::now() + terminateGrace;
    if (!endOfFile)
        endOfFile = readUntil(child.outputFd, collected, graceEnd, waits) == Read::endOfFile;
    if (endOfFile && waitForExit(child.pid, graceEnd, waits).status)
        return;
    // Still there (the program, or something of its group that holds the pipe): SIGKILL, while it is unreaped.
    signalGroup(child.pid, SIGKILL);
    const Clock::time_point killEnd = Clock::now() + killWait;
    if (!endOfFile)
        readUntil(child.outputFd, collected, killEnd, waits);
    if (!waitForExit(child.pid, killEnd, waits).status)
        qCWarning(lcChecks, "command %d did not end even after SIGKILL; it is let go", int(child.pid));
}

QMap<QString, QString> childEnvironment(const std::optional<QMap<QString, QString>>& env) {
    QMap<QString, QString> result = env ? *env : Platform::processEnvironment();
    const auto path = result.constFind(QStringLiteral("PATH"));
    const std::optional<QString> inherited = path == result.constEnd() ? std::nullopt : std::optional(*path);
    result.insert(QStringLiteral("PATH"), SearchPath::widened(Platform::homeDir(), inherited));
    return result;
}

} // namespace

Result run(const QString& executable, const QStringList& arguments, const std::optional<QMap<QString, QString>>& env,
           std::chrono::milliseconds timeout, std::chrono::milliseconds terminateGrace) {
    ChildProcess::Options options;
    options.executable = executable;
    options.arguments = arguments;
    options.environment = childEnvironment(env);
    options.ownSession = true; // an end reaches what the program started, and only that

    const WakePipe wake;
    const Listed listed(wake);
    const ChildProcess::Started child = ChildProcess::start(options);
    if (!child.ok())
        return {notStarted, ChildProcess::errorText(child.error)};

    const auto deadline = Clock::now() + std::max(timeout, std::chrono::milliseconds(0));

    // One deadline covers both the output and the exit: a program that closes its output and then stays (a wedged
    // plug-in does) is ended like one that keeps writing.
    Waits waits(&wake);
    QByteArray collected;
    const Read read = readUntil(child.outputFd, collected, deadline, waits);
    bool interrupted = read == Read::interrupted;
    if (read == Read::endOfFile) {
        const Exit exit = waitForExit(child.pid, deadline, waits);
        if (exit.status) {
            ::close(child.outputFd);
            return {*exit.status, QString::fromUtf8(collected)};
        }
        interrupted = exit.interrupted;
    }
    qCDebug(lcChecks, "%s: %s; ending it", qUtf8Printable(executable),
            interrupted ? "interrupted" : "past its time-out");
    endGroup(child, collected, read == Read::endOfFile, terminateGrace);
    ::close(child.outputFd);
    return {interrupted ? Shell::interrupted : timedOut, QString::fromUtf8(collected)};
}

void setInterruptDescriptor(int fd) {
    interruptFd.store(fd);
}

void interruptRunning() {
    InFlight& registry = inFlight();
    const std::lock_guard<std::mutex> lock(registry.mutex);
    for (const WakePipe* wake : registry.runs)
        wake->wake();
}

} // namespace Shell
