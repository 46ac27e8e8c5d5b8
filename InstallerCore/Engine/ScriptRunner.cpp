#include "ScriptRunner.h"

#include "Environment/ChildProcess.h"
#include "LineCleaning.h"
#include "LogFile.h"
#include "Platform/Platform.h"
#include "ScriptOutput.h"
#include "Util/Descriptor.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// The most one read takes from the script's pipe: as much as the pipe holds once widened.
constexpr size_t readChunkSize = size_t(1024) * 1024;
// A read that brought less than this is followed by a short pause (readPause), so that a script printing fast, a few
// KiB per write, is read a batch at a time rather than woken for at every write; a line waits at most that long.
constexpr size_t smallReadBytes = readChunkSize / 4;
constexpr std::chrono::milliseconds readPause{1};
// How far the handing over may fall behind the reading before the reading waits for it.
constexpr qsizetype maxPendingBytes = qsizetype(4) * 1024 * 1024;
// How often a stop looks whether the script's process group is gone.
constexpr std::chrono::milliseconds groupPoll{20};
// How long killNow() waits for the script to be reaped.
constexpr std::chrono::milliseconds killWait{1000};

// The script, leader of its own process group, and whether it has been reaped. Until then the group holds at least
// the script itself (a zombie is still a member), so its id cannot be taken by any other group.
struct ChildState {
    std::mutex mutex;
    pid_t pid = -1;
    bool reaped = false;

    // Sends sig to every process of the group; false when none is left to take it.
    bool signalGroup(int sig) {
        const std::lock_guard<std::mutex> lock(mutex);
        return ::kill(-pid, sig) == 0 || errno == EPERM;
    }
    // No process of the group is left: the script has been reaped and nothing it started remains.
    bool groupGone() {
        const std::lock_guard<std::mutex> lock(mutex);
        return reaped && ::kill(-pid, 0) != 0 && errno == ESRCH;
    }
};

// Waits for the child to end and reaps it; answers its exit status.
int waitForChild(const std::shared_ptr<ChildState>& child) {
    const int status = ChildProcess::waitForExit(child->pid);
    const std::lock_guard<std::mutex> lock(child->mutex);
    child->reaped = true;
    return status;
}

} // namespace

// Where a run's lines go: one at a time, or as text.
struct ScriptRunner::Sink {
    LineHandler onLine;
    TextHandler onText;

    // Complete lines, each ending with a line feed; scratch is room for the text when lines have to be cleaned.
    void take(QByteArrayView lines, QByteArray& scratch) const {
        if (onText)
            onText(LineCleaning::text(lines, scratch));
        else if (onLine)
            LineCleaning::eachLine(lines, onLine);
    }
};

struct ScriptRunner::Impl {
    QString logPath;
    std::chrono::milliseconds drainTimeout{5000};
    std::chrono::milliseconds stopGrace{5000};

    // Guards everything below.
    mutable std::mutex lock;
    std::condition_variable changed; // to the handing-over thread: lines, the script's end, the pipe's, the stop's
    std::condition_variable room;    // to the reading thread: the queue was taken
    std::condition_variable stopped; // to a stop and to killNow(): killNow(), the script's end
    int logFd = -1;

    ScriptOutput output;

    // Lines waiting to be handed over, each ending with "\n", oldest first.
    std::deque<QByteArray> queue;
    qsizetype queuedBytes = 0;
    bool readerHeld = false; // the reading waits for room in the queue, and the script perhaps for the reading

    bool started = false;
    bool handingOver = false;
    bool abandoned = false; // the run could not be set up: its handing-over thread leaves without a word
    std::shared_ptr<ChildState> child;
    bool cancelPending = false; // cancel() came while run() was launching the script, before its child was stored
    bool killPending = false;   // the same for killNow()

    bool exited = false;
    int status = 0;
    bool endOfFile = false;
    Clock::time_point drainFrom; // the end of the output is waited for drainTimeout from here
    bool ended = false;          // the last partial line is completed; what is queued is the run's last
    bool reported = false;       // onExit was called

    bool stopping = false;
    bool killing = false;
    bool stopSettled = false; // no process of the group is left, or even SIGKILL could not end what is

    ~Impl() {
        if (logFd >= 0)
            ::close(logFd);
    }

    void closeLogLocked() {
        if (logFd >= 0) {
            ::close(logFd);
            logFd = -1;
        }
    }

    // Bytes from the script or a note: to the log as they are, then into the output kept. Answers the lines they
    // completed, each followed by "\n".
    QByteArray storeLocked(QByteArrayView bytes) {
        if (logFd >= 0)
            Descriptor::writeAll(logFd, bytes); // a failed write must not stop the run
        return output.take(bytes);
    }

    void queueLocked(QByteArray lines) {
        if (lines.isEmpty() || !handingOver)
            return;
        queuedBytes += lines.size();
        queue.push_back(std::move(lines));
        changed.notify_one();
    }

    // The unfinished last line becomes a line of its own.
    void completeRestLocked() { queueLocked(output.finish()); }

    // The reading thread: logs, keeps and queues whatever the pipe brings; waits only while the queue is full. Once
    // the runner is gone nobody can ask for the output, and what comes is dropped.
    void read(int fd, const std::weak_ptr<ScriptRunner>& runner) {
        const std::unique_ptr<char[]> chunk(new char[readChunkSize]);
        for (;;) {
            const ssize_t n = ChildProcess::readSome(fd, chunk.get(), readChunkSize);
            if (n <= 0)
                break;
            if (runner.expired())
                continue;
            std::unique_lock<std::mutex> guard(lock);
            if (queuedBytes >= maxPendingBytes && handingOver) {
                readerHeld = true;
                room.wait(guard, [this] { return queuedBytes < maxPendingBytes || !handingOver; });
                readerHeld = false;
                drainFrom = std::max(drainFrom, Clock::now()); // waiting for us is no time of the script's
                changed.notify_one();
            }
            queueLocked(storeLocked(QByteArrayView(chunk.get(), n)));
            guard.unlock();
            if (size_t(n) < smallReadBytes)
                std::this_thread::sleep_for(readPause);
        }
        ::close(fd);
        {
            const std::lock_guard<std::mutex> guard(lock);
            endOfFile = true;
        }
        changed.notify_one();
    }

    // The handing-over thread. Hands the queued lines over as they come, a read's worth at a time. The run
    // ends once the script has exited, a stop (if any) has left no process of its group, and its pipe reached its
    // end or the drain time-out ran out: the unfinished last line is completed, and after every line so far has been
    // handed over, onExit is called. Output that comes later (from something the script left running) is still
    // logged and handed over until the pipe ends; the log is closed once it has.
    void handOver(const Sink& sink, const ExitHandler& onExit) {
        QByteArray scratch;
        std::unique_lock<std::mutex> guard(lock);
        for (;;) {
            if (abandoned)
                return;
            if (!queue.empty()) {
                const QByteArray lines = std::move(queue.front());
                queue.pop_front();
                queuedBytes -= lines.size();
                if (readerHeld && queuedBytes < maxPendingBytes)
                    room.notify_one();
                guard.unlock();
                sink.take(lines, scratch);
                guard.lock();
                continue;
            }
            const bool settled = !stopping || stopSettled;
            const Clock::time_point drainEnd = drainFrom + drainTimeout;
            if (!ended && exited && settled && (endOfFile || (!readerHeld && Clock::now() >= drainEnd))) {
                ended = true;
                completeRestLocked();
                if (endOfFile)
                    closeLogLocked();
                continue; // the rest goes first
            }
            if (ended && !reported) {
                reported = true;
                const int code = status;
                guard.unlock();
                if (onExit)
                    onExit(code);
                guard.lock();
                continue;
            }
            if (reported && endOfFile) {
                if (output.hasUnfinishedLine()) {
                    completeRestLocked(); // a late unfinished line
                    continue;
                }
                closeLogLocked();
                handingOver = false;
                room.notify_all();
                return;
            }
            if (exited && !ended && settled && !readerHeld && !endOfFile)
                changed.wait_until(guard, drainEnd);
            else
                changed.wait(guard);
        }
    }

    // A stop of the script's process group: SIGINT (SIGKILL when killing), then after each stopGrace the next
    // stronger signal to what is left, until no process of the group is left. After SIGKILL and one more grace it
    // gives up: what is left then (a process stuck in the kernel, an orphan nobody reaps) is no reason to hang.
    void stop(const std::shared_ptr<ChildState>& group) {
        static constexpr int signals[] = {SIGINT, SIGTERM, SIGKILL};
        std::unique_lock<std::mutex> guard(lock);
        int stage = killing ? 2 : 0;
        group->signalGroup(signals[stage]);
        Clock::time_point next = Clock::now() + stopGrace;
        for (;;) {
            stopped.wait_for(guard, groupPoll);
            if (killing && stage < 2) {
                stage = 2;
                group->signalGroup(SIGKILL);
                next = Clock::now() + stopGrace;
            }
            if (group->groupGone())
                break;
            if (Clock::now() >= next) {
                if (stage == 2)
                    break;
                ++stage;
                if (!group->signalGroup(signals[stage]) && group->groupGone())
                    break;
                next = Clock::now() + stopGrace;
            }
        }
        stopSettled = true;
        changed.notify_one();
        stopped.notify_all();
    }

    // Starts the stop of the group, unless one runs. Called with the lock held and the child stored.
    void beginStopLocked(const std::shared_ptr<Impl>& self) {
        if (stopping) {
            stopped.notify_all(); // a running stop sees killing at once
            return;
        }
        stopping = true;
        try {
            std::thread([self, group = child] { self->stop(group); }).detach();
        } catch (const std::system_error&) {
            // No thread to wait with: end the group at once rather than leave it unobserved.
            child->signalGroup(SIGKILL);
            stopSettled = true;
        }
    }
};

std::shared_ptr<ScriptRunner> ScriptRunner::create(const QString& logDir) {
    return std::shared_ptr<ScriptRunner>(new ScriptRunner(logDir));
}

QString ScriptRunner::defaultLogDir() {
    return Platform::logDir();
}

ScriptRunner::ScriptRunner(const QString& logDir) : d(std::make_shared<Impl>()) {
    // A new owner-only file of this run alone; without one the runner works on, with an empty logURL().
    const UniqueFile::Created log = LogFile::create(logDir);
    d->logPath = log.path;
    d->logFd = log.fd;
}

ScriptRunner::~ScriptRunner() = default;

QString ScriptRunner::logURL() const {
    return d->logPath;
}

void ScriptRunner::setDrainTimeout(std::chrono::milliseconds timeout) {
    const std::lock_guard<std::mutex> guard(d->lock);
    d->drainTimeout = timeout;
}

void ScriptRunner::setStopGrace(std::chrono::milliseconds grace) {
    const std::lock_guard<std::mutex> guard(d->lock);
    d->stopGrace = grace;
}

bool ScriptRunner::run(const QString& script, const QStringList& args, const QString& cwd,
                       const QMap<QString, QString>& env, LineHandler onLine, ExitHandler onExit) {
    const LineHandler noteLine = onLine;
    return start(script, args, cwd, env, noteLine, Sink{std::move(onLine), {}}, std::move(onExit));
}

bool ScriptRunner::runText(const QString& script, const QStringList& args, const QString& cwd,
                           const QMap<QString, QString>& env, TextHandler onText, ExitHandler onExit) {
    LineHandler noteLine;
    if (onText)
        noteLine = [onText](const QString& line) { onText(line.toUtf8() + '\n'); };
    return start(script, args, cwd, env, noteLine, Sink{{}, std::move(onText)}, std::move(onExit));
}

bool ScriptRunner::start(const QString& script, const QStringList& args, const QString& cwd,
                         const QMap<QString, QString>& env, const LineHandler& noteLine, Sink sink,
                         ExitHandler onExit) {
    {
        const std::lock_guard<std::mutex> guard(d->lock);
        if (d->started)
            return false; // one run per runner
        d->started = true;
    }

    ChildProcess::Options options;
    options.executable = QStringLiteral("/bin/bash");
    options.arguments = QStringList{script} + args;
    options.environment = env;
    options.workingFolder = cwd;
    options.ownSession = true; // a stop reaches what the script started, and nothing can stop on a terminal
    const ChildProcess::Started started = ChildProcess::start(options);
    if (!started.ok()) {
        note(ChildProcess::errorText(started.error), noteLine);
        return false;
    }

    auto child = std::make_shared<ChildState>();
    child->pid = started.pid;
    {
        const std::lock_guard<std::mutex> guard(d->lock);
        d->child = child;
        d->handingOver = true;
        d->drainFrom = Clock::now();
        // A stop that came during the launch is delivered now: nobody has waited for the child yet, so it is there.
        if (d->cancelPending || d->killPending) {
            d->killing = d->killPending;
            d->beginStopLocked(d);
        }
    }
    const std::shared_ptr<Impl> impl = d;
    const std::weak_ptr<ScriptRunner> weak = weak_from_this();
    const int fd = started.outputFd;
    Platform::widenPipe(fd);

    std::thread handing;
    std::thread reader;
    std::thread waiter;
    try {
        handing =
            std::thread([impl, sink = std::move(sink), onExit = std::move(onExit)] { impl->handOver(sink, onExit); });
        reader = std::thread([impl, weak, fd] { impl->read(fd, weak); });
        waiter = std::thread([impl, child] {
            const int status = waitForChild(child);
            {
                const std::lock_guard<std::mutex> guard(impl->lock);
                impl->exited = true;
                impl->status = status;
                impl->drainFrom = std::max(impl->drainFrom, Clock::now());
            }
            impl->changed.notify_one();
            impl->stopped.notify_all();
        });
    } catch (const std::system_error& error) {
        // No thread to read, to wait or to hand over: stop the script rather than leave it unobserved.
        child->signalGroup(SIGKILL);
        if (!waiter.joinable())
            waitForChild(child);
        if (reader.joinable())
            reader.join();
        else
            ::close(fd);
        {
            const std::lock_guard<std::mutex> guard(d->lock);
            d->abandoned = true;
            d->handingOver = false;
        }
        d->changed.notify_one();
        d->room.notify_all();
        if (handing.joinable())
            handing.join();
        if (waiter.joinable())
            waiter.join();
        note(QString::fromLocal8Bit(error.what()), noteLine);
        return false;
    }
    handing.detach();
    reader.detach();
    waiter.detach();
    return true;
}

void ScriptRunner::cancel() {
    const std::lock_guard<std::mutex> guard(d->lock);
    if (!d->started || d->ended || d->stopping)
        return;
    if (!d->child) {
        d->cancelPending = true; // run() is launching the script: it delivers this once the child is stored
        return;
    }
    d->beginStopLocked(d);
}

void ScriptRunner::killNow() {
    std::shared_ptr<ChildState> child;
    {
        const std::lock_guard<std::mutex> guard(d->lock);
        if (!d->started || d->ended)
            return;
        if (!d->child) {
            d->killPending = true;
            return;
        }
        child = d->child;
        d->killing = true;
        d->beginStopLocked(d);
    }
    child->signalGroup(SIGKILL);
    std::unique_lock<std::mutex> guard(d->lock);
    d->stopped.wait_for(guard, killWait, [this] { return d->exited; });
}

void ScriptRunner::note(const QString& text, const LineHandler& onLine) {
    const QByteArray bytes = (text + QLatin1Char('\n')).toUtf8();
    QByteArray lines; // the lines this note completes (with a partial line of the script's before it)
    {
        const std::lock_guard<std::mutex> guard(d->lock);
        lines = d->storeLocked(bytes);
    }
    if (onLine)
        LineCleaning::eachLine(lines, onLine);
}

QString ScriptRunner::tail() const {
    const std::lock_guard<std::mutex> guard(d->lock);
    return QString::fromUtf8(d->output.tail());
}

std::optional<Failure> ScriptRunner::failure() const {
    const std::lock_guard<std::mutex> guard(d->lock);
    return d->output.failure();
}
