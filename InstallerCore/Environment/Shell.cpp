#include "Shell.h"

#include "ChildProcess.h"
#include "DockerLocator.h"
#include "Platform/Platform.h"

#include <QByteArray>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace Shell {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::chrono::milliseconds graceAfterTerminate{2000};

// Children that were asked to terminate and have not ended yet. One helper thread, shared by all of them, collects
// each as it ends, so none stays a zombie; it ends itself when the list is empty. If the helper cannot be started,
// the children stay listed and every later run collects those that have ended meanwhile.
//
// The helper is a detached thread of its own, not a task on a thread pool: a child that ignores SIGTERM (nothing
// here forces it) keeps it waiting for as long as the child lives, so nothing may ever wait for it — a pool is
// waited for when it is destroyed (the global one when the application object goes), which would hold up quitting.
// Nor can it poll from an event loop: Shell::run is called on worker threads and in the headless mode, where none
// runs.
class Reaper {
public:
    static Reaper& instance() {
        static Reaper* const reaper = new Reaper; // never destroyed: its helper may outlive static destruction
        return *reaper;
    }

    void add(pid_t pid) {
        const std::lock_guard<std::mutex> lock(mutex_);
        pids_.push_back(pid);
        collectEndedLocked();
        startHelperLocked();
    }

    void collectEnded() {
        const std::lock_guard<std::mutex> lock(mutex_);
        collectEndedLocked();
        startHelperLocked();
    }

private:
    void collectEndedLocked() {
        pids_.erase(std::remove_if(pids_.begin(), pids_.end(),
                                   [](pid_t pid) {
                                       int status = 0;
                                       const pid_t r = ::waitpid(pid, &status, WNOHANG);
                                       return r == pid || (r < 0 && errno == ECHILD);
                                   }),
                    pids_.end());
    }

    void startHelperLocked() {
        if (helperRunning_ || pids_.empty())
            return;
        try {
            std::thread([this] { helperLoop(); }).detach();
            helperRunning_ = true;
        } catch (const std::system_error&) {
            // No thread now: the children stay listed for the next run.
        }
    }

    void helperLoop() {
        for (;;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            const std::lock_guard<std::mutex> lock(mutex_);
            collectEndedLocked();
            if (pids_.empty()) {
                helperRunning_ = false;
                return;
            }
        }
    }

    std::mutex mutex_;
    std::vector<pid_t> pids_;
    bool helperRunning_ = false;
};

// Reads fd into collected until end of file or until the deadline; true at end of file. The reading happens on the
// caller's thread: the pipe never fills up while the caller waits, and nothing is left blocked once it gives up.
bool readUntil(int fd, QByteArray& collected, Clock::time_point deadline) {
    char chunk[64 * 1024];
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            return false;
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, int(std::min<qint64>(left.count(), 60000)));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            return true; // a descriptor poll cannot watch: nothing more will arrive through it
        if (ready == 0)
            continue;
        const ssize_t n = ChildProcess::readSome(fd, chunk, sizeof chunk);
        if (n <= 0)
            return true;
        collected.append(chunk, qsizetype(n));
    }
}

QMap<QString, QString> childEnvironment(const std::optional<QMap<QString, QString>>& env) {
    QMap<QString, QString> result = env ? *env : Platform::processEnvironment();
    const auto path = result.constFind(QStringLiteral("PATH"));
    const std::optional<QString> inherited = path == result.constEnd() ? std::nullopt : std::optional(*path);
    result.insert(QStringLiteral("PATH"), DockerLocator::searchPath(Platform::homeDir(), inherited));
    return result;
}

} // namespace

Result run(const QString& executable, const QStringList& arguments, const std::optional<QMap<QString, QString>>& env,
           double timeoutSeconds) {
    Reaper::instance().collectEnded();

    ChildProcess::Options options;
    options.executable = executable;
    options.arguments = arguments;
    options.environment = childEnvironment(env);

    const ChildProcess::Started child = ChildProcess::start(options);
    if (!child.ok())
        return {-1, ChildProcess::errorText(child.error)};

    const double seconds = timeoutSeconds > 0 ? timeoutSeconds : 0.0;
    const auto deadline =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));

    // One deadline covers both the output and the exit: a child that closes its output and then stays (a wedged
    // plug-in does) is ended like one that keeps writing.
    QByteArray collected;
    bool ended = readUntil(child.outputFd, collected, deadline);
    if (ended) {
        if (const std::optional<int> status = ChildProcess::waitForExitUntil(child.pid, deadline)) {
            ::close(child.outputFd);
            return {*status, QString::fromUtf8(collected)};
        }
    }

    // Past the time-out: ask the child to end (no forced kill), keep what it writes while it dies, then let go.
    ::kill(child.pid, SIGTERM);
    if (!ended)
        ended = readUntil(child.outputFd, collected, Clock::now() + graceAfterTerminate);
    ::close(child.outputFd);
    Reaper::instance().add(child.pid);
    return {-2, ended ? QString::fromUtf8(collected) : QString()};
}

} // namespace Shell
