#include "ScriptRunner.h"

#include "Environment/ChildProcess.h"
#include "LogParser.h"
#include "Platform/Platform.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <condition_variable>
#include <csignal>
#include <system_error>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr size_t readChunkSize = 64 * 1024;

// The child and whether it has ended. Shared with the thread that waits for it, so that cancel() never signals a
// process id that was already reaped (and so might belong to someone else by now).
struct ChildState {
    std::mutex mutex;
    pid_t pid = -1;
    bool exited = false;
};

// "The pipe reached end of file", from the reading thread to the thread that ends the run.
struct EndOfOutput {
    std::mutex mutex;
    std::condition_variable signal;
    bool reached = false;
};

// Creates the folder and any missing parents, each new one readable by the owner only. True when it exists.
bool makePrivateFolder(const QString& path) {
    const QString clean = QDir::cleanPath(QDir(path).absolutePath());
    const QStringList parts = clean.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString current;
    for (const QString& part : parts) {
        current += QLatin1Char('/') + part;
        const QByteArray native = QFile::encodeName(current);
        struct stat st {};
        if (::stat(native.constData(), &st) == 0)
            continue;
        if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
            return false;
        ::chmod(native.constData(), 0700); // whatever the umask took away
    }
    struct stat st {};
    return ::stat(QFile::encodeName(clean).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Waits for the child to end without reaping it, then marks it ended and reaps it; answers its exit status.
int waitForChild(const std::shared_ptr<ChildState>& child) {
    siginfo_t info{};
    while (::waitid(P_PID, id_t(child->pid), &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
    }
    {
        const std::lock_guard<std::mutex> lock(child->mutex);
        child->exited = true;
    }
    return ChildProcess::waitForExit(child->pid);
}

} // namespace

struct ScriptRunner::Impl {
    QString logPath;
    std::chrono::milliseconds drainTimeout{5000};

    // Guards everything below.
    mutable std::mutex lock;
    QByteArray buffer; // bytes after the last line feed
    QByteArray all;    // every completed line followed by "\n", as received (decoded when asked for)
    QString decoded;   // all, decoded up to decodedBytes
    qsizetype decodedBytes = 0;
    int logFd = -1;
    bool started = false;
    bool finished = false; // the end of the run has delivered the last partial line and closed the log
    std::shared_ptr<ChildState> child;

    ~Impl() {
        if (logFd >= 0)
            ::close(logFd);
    }

    // Bytes from the script or a note: to the log as they are, then cut into lines on line feeds. Only complete lines
    // are decoded, so a character split across two reads stays whole; the complete lines of one chunk are decoded
    // together (a line feed ends any broken sequence, so this equals decoding them one by one).
    void append(const char* data, size_t size, const LineHandler& onLine) {
        QString text; // the completed lines, each followed by "\n"
        {
            const std::lock_guard<std::mutex> guard(lock);
            if (logFd >= 0)
                ChildProcess::writeAll(logFd, data, size); // a failed write must not stop the run
            const char* end = data + size;
            const char* lineEnd = end;
            while (lineEnd > data && lineEnd[-1] != '\n')
                --lineEnd;
            if (lineEnd == data) {
                buffer.append(data, qsizetype(size));
                return;
            }
            if (buffer.isEmpty()) {
                all.append(data, qsizetype(lineEnd - data));
                text = QString::fromUtf8(data, qsizetype(lineEnd - data));
            } else {
                buffer.append(data, qsizetype(lineEnd - data));
                all.append(buffer);
                text = QString::fromUtf8(buffer);
                buffer.resize(0);
            }
            buffer.append(lineEnd, qsizetype(end - lineEnd));
        }
        if (!onLine)
            return;
        const QChar* chars = text.constData();
        const qsizetype count = text.size();
        for (qsizetype from = 0; from < count;) {
            qsizetype to = from;
            while (chars[to] != QLatin1Char('\n'))
                ++to;
            onLine(LogParser::strip(QString(chars + from, to - from)));
            from = to + 1;
        }
    }

    // Delivers the unfinished last line. At the end of the run (closing true) also closes the log and marks the run
    // finished; afterwards (closing false) only when the run is already finished, for output that came late.
    void flush(const LineHandler& onLine, bool closing) {
        QString rest;
        bool hasRest = false;
        {
            const std::lock_guard<std::mutex> guard(lock);
            if (!closing && !finished)
                return;
            if (!buffer.isEmpty()) {
                rest = QString::fromUtf8(buffer);
                all.append(buffer);
                all.append('\n');
                buffer.resize(0);
                hasRest = true;
            }
            if (closing) {
                finished = true;
                if (logFd >= 0) {
                    ::close(logFd);
                    logFd = -1;
                }
            }
        }
        if (hasRest && onLine)
            onLine(LogParser::strip(rest));
    }
};

std::shared_ptr<ScriptRunner> ScriptRunner::create(const QString& logDir) {
    return std::shared_ptr<ScriptRunner>(new ScriptRunner(logDir));
}

QString ScriptRunner::defaultLogDir() {
    return Platform::logDir();
}

ScriptRunner::ScriptRunner(const QString& logDir) : d(std::make_unique<Impl>()) {
    const QString name = QStringLiteral("install-") +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")) +
                         QStringLiteral(".log");
    d->logPath = QDir(logDir).filePath(name);
    if (!makePrivateFolder(logDir))
        return; // no log on disk; the run works without one
    // Owner read/write from the first byte; an existing file of the same name is emptied and tightened too.
    const int fd =
        ::open(QFile::encodeName(d->logPath).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return;
    ::fchmod(fd, 0600);
    d->logFd = fd;
}

ScriptRunner::~ScriptRunner() = default;

QString ScriptRunner::logURL() const {
    return d->logPath;
}

void ScriptRunner::setDrainTimeout(std::chrono::milliseconds timeout) {
    const std::lock_guard<std::mutex> guard(d->lock);
    d->drainTimeout = timeout;
}

bool ScriptRunner::run(const QString& script, const QStringList& args, const QString& cwd,
                       const QMap<QString, QString>& env, LineHandler onLine, ExitHandler onExit) {
    std::chrono::milliseconds drainTimeout;
    {
        const std::lock_guard<std::mutex> guard(d->lock);
        if (d->started)
            return false; // one run per runner
        d->started = true;
        drainTimeout = d->drainTimeout;
    }

    ChildProcess::Options options;
    options.executable = QStringLiteral("/bin/bash");
    options.arguments = QStringList{script} + args;
    options.environment = env;
    options.workingFolder = cwd;
    options.ownSession = true; // cancel() reaches what the script started, and nothing can stop on a terminal
    const ChildProcess::Started started = ChildProcess::start(options);
    if (!started.ok()) {
        note(ChildProcess::errorText(started.error), onLine);
        return false;
    }

    auto child = std::make_shared<ChildState>();
    child->pid = started.pid;
    auto end = std::make_shared<EndOfOutput>();
    const std::weak_ptr<ScriptRunner> weak = weak_from_this();
    const int fd = started.outputFd;

    std::thread reader;
    std::thread ender;
    try {
        reader = std::thread([weak, fd, onLine, end] {
            const std::unique_ptr<char[]> chunk(new char[readChunkSize]);
            for (;;) {
                const ssize_t n = ChildProcess::readSome(fd, chunk.get(), readChunkSize);
                if (n <= 0)
                    break;
                if (const auto self = weak.lock())
                    self->d->append(chunk.get(), size_t(n), onLine);
            }
            ::close(fd);
            {
                const std::lock_guard<std::mutex> guard(end->mutex);
                end->reached = true;
            }
            end->signal.notify_all();
            if (const auto self = weak.lock())
                self->d->flush(onLine, false);
        });
        ender = std::thread([weak, child, end, drainTimeout, onLine, onExit] {
            const int status = waitForChild(child);
            {
                std::unique_lock<std::mutex> lock(end->mutex);
                end->signal.wait_for(lock, drainTimeout, [&] { return end->reached; });
            }
            if (const auto self = weak.lock())
                self->d->flush(onLine, true);
            if (onExit)
                onExit(status);
        });
    } catch (const std::system_error& error) {
        // No thread to read or to wait: stop the script rather than leave it unobserved.
        ::kill(-started.pid, SIGKILL);
        ChildProcess::waitForExit(started.pid);
        if (reader.joinable())
            reader.join();
        else
            ::close(fd);
        note(QString::fromLocal8Bit(error.what()), onLine);
        return false;
    }
    {
        const std::lock_guard<std::mutex> guard(d->lock);
        d->child = child;
    }
    reader.detach();
    ender.detach();
    return true;
}

void ScriptRunner::cancel() {
    std::shared_ptr<ChildState> child;
    {
        const std::lock_guard<std::mutex> guard(d->lock);
        child = d->child;
    }
    if (!child)
        return;
    const std::lock_guard<std::mutex> guard(child->mutex);
    if (!child->exited)
        ::kill(-child->pid, SIGINT); // the script leads its own process group, as a terminal's foreground job would
}

void ScriptRunner::note(const QString& text, const LineHandler& onLine) {
    const QByteArray bytes = (text + QLatin1Char('\n')).toUtf8();
    d->append(bytes.constData(), size_t(bytes.size()), onLine);
}

QString ScriptRunner::output() const {
    const std::lock_guard<std::mutex> guard(d->lock);
    // all ends at a line feed, which ends any broken sequence: decoding just the new part is exact.
    if (d->decodedBytes < d->all.size()) {
        d->decoded.append(QString::fromUtf8(d->all.constData() + d->decodedBytes, d->all.size() - d->decodedBytes));
        d->decodedBytes = d->all.size();
    }
    return d->decoded;
}
