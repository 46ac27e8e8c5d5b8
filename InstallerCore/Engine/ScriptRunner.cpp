#include "ScriptRunner.h"

#include "LineCleaning.h"
#include "LogFile.h"
#include "Platform/Platform.h"
#include "Process/ChildProcess.h"
#include "Process/WakePipe.h"
#include "ScriptOutput.h"
#include "Util/Descriptor.h"
#include "Util/Diagnostics.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

#include <poll.h>
#include <sys/stat.h>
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
    explicit Impl(const Timeouts& limits) : drainTimeout(limits.outputDrain), stopStep(limits.stopStep) {}

    QString logPath;
    const std::chrono::milliseconds drainTimeout;
    const std::chrono::milliseconds stopStep;

    // Guards everything below but the threads (which only the owner touches).
    mutable std::mutex lock;
    std::condition_variable changed; // to the handing-over thread: lines, the script's end, the pipe's, the stop's
    std::condition_variable room;    // to the reading thread: the queue was taken, or the owner goes
    std::condition_variable stopped; // to the stopping thread, a stop and killNow(): a stop, killNow(), an end
    int logFd = -1;
    qint64 logBytes = 0;              // written to the log so far
    char lastLogByte = '\n';          // the last byte written to the log
    std::optional<LogCut> cut;        // the log could not be written to the end
    bool cutAnnounced = false;        // the cut was logged as a warning
    std::uint64_t diagnosticsLog = 0; // the token of this log as the program's run log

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
    bool closing = false;     // the owner goes: the reading stops, a run still going is ended at once

    // The run's callbacks, kept here rather than by the threads so that the owner releases them, on its own thread,
    // once the threads are joined.
    Sink sink;
    ExitHandler onExit;

    // Wakes the reading thread's wait for output when the owner goes.
    WakePipe wake;
    std::thread reader;
    std::thread handing;
    std::thread waiter;
    std::thread stopper;

    ~Impl() {
        if (logFd >= 0)
            ::close(logFd);
    }

    // Answers whether that cut the log (a failed close: the last of it may not have reached the disk).
    bool closeLogLocked() {
        if (logFd < 0)
            return false;
        const bool failed = ::close(logFd) != 0 && errno != EINTR && !cut;
        if (failed)
            cut = LogCut{logBytes, errno};
        logFd = -1;
        return failed;
    }

    // Bytes to the log as they are, until it is cut: a write that fails, or a file that is no longer there (its bytes
    // go nowhere anyone can read), ends the writing for good.
    void logLocked(QByteArrayView bytes) {
        if (logFd < 0 || cut || bytes.isEmpty())
            return;
        const Descriptor::Written written = Descriptor::writeAllCounted(logFd, bytes);
        logBytes += written.bytes;
        if (written.bytes > 0)
            lastLogByte = bytes[written.bytes - 1];
        if (written.error != 0) {
            cut = LogCut{logBytes, written.error};
            return;
        }
        struct stat info {};
        if (::fstat(logFd, &info) == 0 && info.st_nlink == 0)
            cut = LogCut{logBytes, 0};
    }

    // Bytes from the script or a note: to the log as they are, then into the output kept. Answers the lines they
    // completed, each followed by "\n".
    QByteArray storeLocked(QByteArrayView bytes) {
        logLocked(bytes);
        return output.take(bytes);
    }

    // A cut that has not been told yet is logged as a warning; called without the lock (the warning may come back
    // into the log's writer).
    void announceCut() {
        std::optional<LogCut> told;
        QString path;
        {
            const std::lock_guard<std::mutex> guard(lock);
            if (!cut || cutAnnounced)
                return;
            cutAnnounced = true;
            told = cut;
            path = logPath;
        }
        if (told->error != 0)
            qCWarning(lcRun, "cannot write the run's log %s after %lld bytes: %s; the run goes on without it",
                      qUtf8Printable(path), static_cast<long long>(told->bytes),
                      qUtf8Printable(Diagnostics::errorText(told->error)));
        else
            qCWarning(lcRun, "the run's log %s was removed after %lld bytes; the run goes on without it",
                      qUtf8Printable(path), static_cast<long long>(told->bytes));
    }

    // A line of the program's own (a warning) into the log only, on a line of its own.
    void ownLine(const QByteArray& line) {
        {
            const std::lock_guard<std::mutex> guard(lock);
            if (logFd < 0 || cut)
                return;
            logLocked(lastLogByte == '\n' ? line : '\n' + line);
        }
        announceCut();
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

    // The reading thread: logs, keeps and queues whatever the pipe brings; waits only while the queue is full. Ends at
    // the end of the output, or when the owner goes (the wake pipe).
    void read(int fd) {
        const std::unique_ptr<char[]> chunk(new char[readChunkSize]);
        pollfd fds[2] = {{fd, POLLIN, 0}, {wake.readFd(), POLLIN, 0}};
        for (;;) {
            const int ready = ::poll(fds, 2, -1);
            if (ready < 0) {
                if (errno == EINTR)
                    continue;
                // Nothing can be waited for any more: the output ends here, rather than in a loop that spins.
                qCWarning(lcRun, "cannot wait for the script's output: %s",
                          qUtf8Printable(Diagnostics::errorText(errno)));
                break;
            }
            if (fds[1].revents != 0)
                break; // the owner goes
            if (fds[0].revents == 0)
                continue;
            const ssize_t n = ChildProcess::readSome(fd, chunk.get(), readChunkSize);
            if (n < 0)
                qCWarning(lcRun, "cannot read the script's output: %s", qUtf8Printable(Diagnostics::errorText(errno)));
            if (n <= 0)
                break;
            bool newlyCut = false;
            {
                std::unique_lock<std::mutex> guard(lock);
                if (queuedBytes >= maxPendingBytes && handingOver && !closing) {
                    readerHeld = true;
                    room.wait(guard, [this] { return queuedBytes < maxPendingBytes || !handingOver || closing; });
                    readerHeld = false;
                    drainFrom = std::max(drainFrom, Clock::now()); // waiting for us is no time of the script's
                    changed.notify_one();
                }
                const bool wasCut = cut.has_value();
                queueLocked(storeLocked(QByteArrayView(chunk.get(), n)));
                newlyCut = !wasCut && cut;
            }
            if (newlyCut)
                announceCut();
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
    // logged and handed over until the pipe ends, or the owner goes; the log is closed then.
    void handOver() {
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
                stopped.notify_all(); // no stop can begin any more
                completeRestLocked();
                if (endOfFile && closeLogLocked()) {
                    guard.unlock();
                    announceCut();
                    guard.lock();
                }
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
                const bool cutNow = closeLogLocked();
                handingOver = false;
                room.notify_all();
                guard.unlock();
                if (cutNow)
                    announceCut();
                return;
            }
            if (exited && !ended && settled && !readerHeld && !endOfFile)
                changed.wait_until(guard, drainEnd);
            else
                changed.wait(guard);
        }
    }

    // The waiting thread: reaps the script and tells the others.
    void waitForScript(const std::shared_ptr<ChildState>& group) {
        const int code = waitForChild(group);
        {
            const std::lock_guard<std::mutex> guard(lock);
            exited = true;
            status = code;
            drainFrom = std::max(drainFrom, Clock::now());
        }
        changed.notify_one();
        stopped.notify_all();
    }

    // The stopping thread: waits until a stop is asked for (and leaves once the run has ended without one). A stop
    // of the script's process group sends SIGINT (SIGKILL when killing), then after each stopStep the next stronger
    // signal to what is left, until no process of the group is left. After SIGKILL and one more step it gives up:
    // what is left then (a process stuck in the kernel, an orphan nobody reaps) is no reason to hang.
    void stopWhenAsked(const std::shared_ptr<ChildState>& group) {
        static constexpr int signals[] = {SIGINT, SIGTERM, SIGKILL};
        std::unique_lock<std::mutex> guard(lock);
        stopped.wait(guard, [this] { return stopping || ended || abandoned; });
        if (!stopping)
            return;
        int stage = killing ? 2 : 0;
        group->signalGroup(signals[stage]);
        Clock::time_point next = Clock::now() + stopStep;
        bool outlived = false;
        for (;;) {
            stopped.wait_for(guard, groupPoll);
            if (killing && stage < 2) {
                stage = 2;
                group->signalGroup(SIGKILL);
                next = Clock::now() + stopStep;
            }
            if (group->groupGone())
                break;
            if (Clock::now() >= next) {
                if (stage == 2) {
                    outlived = true;
                    break;
                }
                ++stage;
                if (!group->signalGroup(signals[stage]) && group->groupGone())
                    break;
                next = Clock::now() + stopStep;
            }
        }
        stopSettled = true;
        changed.notify_one();
        stopped.notify_all();
        guard.unlock(); // a message may come back into the log, which takes the lock
        // Ended processes that their new parent has not collected yet count too, and no call tells them apart
        // everywhere: not a warning.
        if (outlived)
            qCDebug(lcRun, "the script's group %d still has members after SIGKILL; the run ends without them",
                    int(group->pid));
    }

    // Asks the stopping thread for a stop, unless one runs (then it sees killing at once). Called with the lock held.
    void beginStopLocked() {
        stopping = true;
        stopped.notify_all();
    }
};

QString ScriptRunner::LogCut::reason(Lang lang) const {
    if (error == 0)
        return lang.t(QStringLiteral("işlem sırasında silindi"), QStringLiteral("removed during the run"));
    return Diagnostics::errorText(error);
}

QString ScriptRunner::LogCut::warning(Lang lang, const QString& path) const {
    const QString n = QString::number(bytes);
    return lang.t(QStringLiteral("UYARI: ") + path + QStringLiteral(" günlük dosyası ") + n +
                      QStringLiteral(" bayttan sonra kesildi (") + reason(lang) +
                      QStringLiteral("); işlem sürdü, ama çıktının geri kalanı dosyada yok."),
                  QStringLiteral("WARNING: The log file ") + path + QStringLiteral(" is cut after ") + n +
                      QStringLiteral(" bytes (") + reason(lang) +
                      QStringLiteral("); the run went on, but the rest of its output is not in the file."));
}

QString ScriptRunner::LogCut::summary(Lang lang) const {
    const QString n = QString::number(bytes);
    return lang.t(QStringLiteral("Günlük dosyası ") + n + QStringLiteral(" bayttan sonra kesildi: ") + reason(lang) +
                      QLatin1Char('.'),
                  QStringLiteral("The log file is cut after ") + n + QStringLiteral(" bytes: ") + reason(lang) +
                      QLatin1Char('.'));
}

std::shared_ptr<ScriptRunner> ScriptRunner::create(const QString& logDir, const Timeouts& limits) {
    return std::shared_ptr<ScriptRunner>(new ScriptRunner(logDir, limits));
}

QString ScriptRunner::defaultLogDir() {
    return Platform::logDir();
}

ScriptRunner::ScriptRunner(const QString& logDir, const Timeouts& limits) : d(std::make_shared<Impl>(limits)) {
    // A new owner-only file of this run alone; without one the runner works on, with an empty logURL().
    const UniqueFile::Created log = LogFile::create(logDir);
    d->logPath = log.path;
    d->logFd = log.fd;
    if (d->logFd < 0)
        qCWarning(lcFiles, "cannot create the run's log file in %s or %s: %s", qUtf8Printable(logDir),
                  qUtf8Printable(Platform::fallbackLogDir()), qUtf8Printable(Diagnostics::errorText(log.error)));
}

ScriptRunner::~ScriptRunner() {
    std::shared_ptr<ChildState> running;
    {
        const std::lock_guard<std::mutex> guard(d->lock);
        d->closing = true;
        if (d->child && !d->ended && !d->abandoned) {
            running = d->child;
            d->killing = true;
            d->beginStopLocked();
        }
    }
    d->changed.notify_all();
    d->room.notify_all();
    if (running)
        running->signalGroup(SIGKILL);
    d->wake.wake();
    for (std::thread* thread : {&d->reader, &d->waiter, &d->stopper, &d->handing}) {
        if (!thread->joinable())
            continue;
        if (thread->get_id() == std::this_thread::get_id()) {
            // Only a callback that let go of the last reference to its own runner gets here; its thread is at its end.
            qCCritical(lcRun, "a script runner was destroyed on its own thread; that thread is left to end by itself");
            thread->detach();
            continue;
        }
        thread->join();
    }
    Diagnostics::closeRunLog(d->diagnosticsLog);
    d->sink = {};
    d->onExit = nullptr;
}

QString ScriptRunner::logURL() const {
    return d->logPath;
}

std::optional<ScriptRunner::LogCut> ScriptRunner::logCut() const {
    const std::lock_guard<std::mutex> guard(d->lock);
    return d->cut;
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
    // Without the pipe that ends the reading, the runner could not end what it serves: no run.
    if (!d->wake.ok()) {
        note(ChildProcess::errorText(d->wake.error()), noteLine);
        return false;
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
        d->sink = std::move(sink);
        d->onExit = std::move(onExit);
        // A stop that came during the launch is delivered as soon as the stopping thread runs: nobody has waited for
        // the child yet, so it is there.
        if (d->cancelPending || d->killPending) {
            d->killing = d->killPending;
            d->beginStopLocked();
        }
    }
    // The program's own warnings go into this log while it is open. The writer holds the runner's state only weakly:
    // a warning that comes as the runner goes finds nothing to write to.
    d->diagnosticsLog = Diagnostics::openRunLog([weak = std::weak_ptr<Impl>(d)](const QByteArray& line) {
        if (const std::shared_ptr<Impl> impl = weak.lock())
            impl->ownLine(line);
    });

    Impl* const impl = d.get(); // the threads are joined before the runner, and with it impl, goes
    const int fd = started.outputFd;
    Platform::widenPipe(fd);
    try {
        d->handing = std::thread([impl] { impl->handOver(); });
        d->reader = std::thread([impl, fd] { impl->read(fd); });
        d->waiter = std::thread([impl, child] { impl->waitForScript(child); });
        d->stopper = std::thread([impl, child] { impl->stopWhenAsked(child); });
    } catch (const std::system_error& error) {
        // Not every thread could be made: stop the script rather than leave it unobserved; the threads that were made
        // end at once and are joined with the runner.
        qCWarning(lcRun, "cannot start the run's threads: %s", error.what());
        child->signalGroup(SIGKILL);
        if (!d->waiter.joinable())
            waitForChild(child);
        if (!d->reader.joinable())
            ::close(fd);
        {
            const std::lock_guard<std::mutex> guard(d->lock);
            d->abandoned = true;
            d->handingOver = false;
        }
        d->changed.notify_one();
        d->room.notify_all();
        d->stopped.notify_all();
        d->wake.wake();
        note(QString::fromLocal8Bit(error.what()), noteLine);
        return false;
    }
    // The threads and the log's token, stored above, reach whoever destroys the runner (perhaps another thread)
    // through this lock, which the destructor takes first.
    const std::lock_guard<std::mutex> published(d->lock);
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
    d->beginStopLocked();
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
        d->beginStopLocked();
    }
    child->signalGroup(SIGKILL);
    std::unique_lock<std::mutex> guard(d->lock);
    d->stopped.wait_for(guard, killWait, [this] { return d->exited; });
}

void ScriptRunner::note(const QString& text, const LineHandler& onLine) {
    const QByteArray bytes = (text + QLatin1Char('\n')).toUtf8();
    QByteArray lines; // the lines this note completes (with a partial line of the script's before it)
    bool newlyCut = false;
    {
        const std::lock_guard<std::mutex> guard(d->lock);
        const bool wasCut = d->cut.has_value();
        lines = d->storeLocked(bytes);
        newlyCut = !wasCut && d->cut;
    }
    if (newlyCut)
        d->announceCut();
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
