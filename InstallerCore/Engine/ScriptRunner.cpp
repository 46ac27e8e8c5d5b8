#include "ScriptRunner.h"

#include "Environment/ChildProcess.h"
#include "LogFile.h"
#include "LogParser.h"
#include "Platform/Platform.h"
#include "Util/Descriptor.h"
#include "Util/Folders.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <condition_variable>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <deque>
#include <new>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr size_t readChunkSize = 64 * 1024;
// The room of one block of the kept output (a longer piece of lines gets a block of its own size), and the large page
// size blocks are aligned to.
constexpr size_t largePage = 2 * 1024 * 1024;
constexpr size_t blockRoom = 2 * largePage;

// The child and whether it has ended. Shared with the thread that waits for it, so that cancel() never signals a
// process id that was already reaped (and so might belong to someone else by now).
struct ChildState {
    std::mutex mutex;
    pid_t pid = -1;
    bool exited = false;
};

// A block of the kept output: room mapped once, written front to back, never moved, unmapped with its owner. The output
// is kept whole in memory and written only once, so where the system lets a mapping ask for large pages the block
// does: a fault per large page rather than one per 4 KiB, which on some systems costs more than the rest of the run.
class Block {
public:
    explicit Block(size_t wanted) {
        room_ = (std::max(wanted, blockRoom) + largePage - 1) / largePage * largePage;
        length_ = room_ + largePage; // enough to start at a large-page boundary
        base_ = ::mmap(nullptr, length_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (base_ == MAP_FAILED)
            throw std::bad_alloc();
        const auto start = (reinterpret_cast<std::uintptr_t>(base_) + largePage - 1) / largePage * largePage;
        data_ = reinterpret_cast<char*>(start);
        Platform::adviseLargePages(data_, room_);
    }
    ~Block() {
        ::munmap(base_, length_);
    }
    Block(const Block&) = delete;
    Block& operator=(const Block&) = delete;

    const char* data() const {
        return data_;
    }
    qsizetype size() const {
        return size_;
    }
    qsizetype room() const {
        return qsizetype(room_) - size_;
    }
    void append(QByteArrayView bytes) {
        if (bytes.isEmpty())
            return; // an empty view may have no data at all, which memcpy must not be given
        std::memcpy(data_ + size_, bytes.data(), size_t(bytes.size()));
        size_ += bytes.size();
    }

private:
    void* base_ = nullptr;
    size_t length_ = 0;
    char* data_ = nullptr;
    size_t room_ = 0;
    qsizetype size_ = 0;
};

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

// One line as the callbacks get it: decoded on its own (bad bytes as U+FFFD), then cleaned.
QString cleanLine(const char* data, qsizetype size) {
    return LogParser::strip(QString::fromUtf8(data, size));
}

// Each of the complete lines in [data, data + size), every one ending with a line feed, to onLine.
void handLines(const char* data, qsizetype size, const ScriptRunner::LineHandler& onLine) {
    for (qsizetype from = 0; from < size;) {
        const auto* end = static_cast<const char*>(std::memchr(data + from, '\n', size_t(size - from)));
        const qsizetype to = end ? end - data : size;
        onLine(cleanLine(data + from, to - from));
        from = to + 1;
    }
}

// The first byte in [from, size) that may make a line come out of decoding and cleaning different from how it came:
// ESC and CR (cleaning removes sequences and carriage returns) and every byte from 0x80 on (decoding checks those);
// size when there is none. Eight bytes at a time: a word holds none of them when no byte is ESC or CR and no high
// bit is set.
qsizetype findSpecial(const char* data, qsizetype from, qsizetype size) {
    constexpr std::uint64_t ones = 0x0101010101010101u;
    constexpr std::uint64_t highs = 0x8080808080808080u;
    qsizetype i = from;
    for (; i + 8 <= size; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, data + i, 8);
        const std::uint64_t esc = word ^ (ones * 0x1B);
        const std::uint64_t cr = word ^ (ones * 0x0D);
        // Non-zero exactly when a byte of esc or cr is zero, or a byte of word has its high bit set.
        if ((((esc - ones) & ~esc) | ((cr - ones) & ~cr) | word) & highs)
            break;
    }
    for (; i < size; ++i) {
        const auto c = static_cast<unsigned char>(data[i]);
        if (c == 0x1B || c == 0x0D || c >= 0x80)
            return i;
    }
    return size;
}

// Whether a line with such bytes still comes out as it came: valid UTF-8 without ESC and CR, not starting with a
// byte-order mark (decoding a line drops that).
bool passesAsItIs(const char* data, qsizetype size) {
    if (std::memchr(data, 0x1B, size_t(size)) || std::memchr(data, '\r', size_t(size)))
        return false;
    if (size >= 3 && std::memcmp(data, "\xEF\xBB\xBF", 3) == 0)
        return false;
    return QByteArrayView(data, size).isValidUtf8();
}

// The text a TextHandler gets for complete lines (each ending with a line feed): the lines as they came, except those
// that would not come out of decoding and cleaning the same, which are decoded, cleaned and encoded again. Answers
// the bytes themselves when no line changes, otherwise a view of out.
QByteArrayView cleanText(QByteArrayView raw, QByteArray& out) {
    const char* data = raw.data();
    const qsizetype size = raw.size();
    qsizetype copied = 0; // raw up to here is in out (while out is in use)
    bool changed = false;
    for (qsizetype at = findSpecial(data, 0, size); at < size; at = findSpecial(data, at, size)) {
        qsizetype start = at;
        while (start > 0 && data[start - 1] != '\n')
            --start;
        const auto* lineFeed = static_cast<const char*>(std::memchr(data + at, '\n', size_t(size - at)));
        const qsizetype end = lineFeed ? lineFeed - data : size;
        if (!passesAsItIs(data + start, end - start)) {
            if (!changed) {
                out.resize(0);
                out.reserve(size + size / 4);
                changed = true;
            }
            out.append(data + copied, start - copied);
            out.append(cleanLine(data + start, end - start).toUtf8());
            copied = end; // the line feed goes with what follows
        }
        at = end;
    }
    if (!changed)
        return raw;
    out.append(data + copied, size - copied);
    return QByteArrayView(out);
}

} // namespace

// Where a run's lines go: one at a time, or as text.
struct ScriptRunner::Sink {
    LineHandler onLine;
    TextHandler onText;

    // Complete lines, each ending with a line feed; scratch is room for the text when lines have to be cleaned.
    void take(QByteArrayView lines, QByteArray& scratch) const {
        if (onText)
            onText(cleanText(lines, scratch));
        else if (onLine)
            handLines(lines.data(), lines.size(), onLine);
    }
};

struct ScriptRunner::Impl {
    // Where in the kept output some lines are: a part of one block.
    struct Place {
        size_t block = 0;
        qsizetype from = 0;
        qsizetype to = 0;
    };

    QString logPath;
    std::chrono::milliseconds drainTimeout{5000};

    // Guards everything below.
    mutable std::mutex lock;
    std::condition_variable changed; // to the handing-over thread: more lines, the script's end, the end of the pipe
    QByteArray buffer;               // bytes after the last line feed
    // The whole output, every completed line followed by "\n", as received (decoded when asked for). Kept in blocks
    // that only ever grow within the room they were made with and are never copied or moved: what is in them stays
    // where it is, so the handing-over thread reads it without the lock while more is appended, and the output grows
    // without ever being copied. A piece of lines stored at once lies in one block.
    std::vector<std::unique_ptr<Block>> blocks;
    QString decoded; // the blocks decoded up to decodedTo
    Place decodedTo;
    int logFd = -1;
    bool started = false;
    bool finished = false; // the end of the run has completed the last partial line and closed the log
    std::shared_ptr<ChildState> child;
    bool cancelPending = false; // cancel() came while run() was launching the script, before its child was stored

    // The run's handing over: everything before handedTo (in block order) has been handed over. Lines that notes
    // complete during the run are handed over by the notes themselves, at once; their places are skipped here.
    bool handingOver = false;
    Place handedTo;
    std::deque<Place> noteLines;
    bool exited = false;
    int status = 0;
    std::chrono::steady_clock::time_point exitedAt;
    bool endOfFile = false;
    bool abandoned = false; // the run could not be set up: its handing-over thread leaves without a word

    ~Impl() {
        if (logFd >= 0)
            ::close(logFd);
    }

    // The end of the kept output so far.
    Place endLocked() const {
        return blocks.empty() ? Place{} : Place{blocks.size() - 1, blocks.back()->size(), blocks.back()->size()};
    }

    // Keeps complete lines (first, then second) in the last block, or in a new one when they do not fit its room.
    Place keepLocked(QByteArrayView first, QByteArrayView second) {
        const qsizetype size = first.size() + second.size();
        if (blocks.empty() || blocks.back()->room() < size)
            blocks.push_back(std::make_unique<Block>(size_t(size)));
        Block& block = *blocks.back();
        Place place{blocks.size() - 1, block.size(), block.size() + size};
        block.append(first);
        block.append(second);
        return place;
    }

    // Bytes from the script or a note: to the log as they are, then cut into lines on line feeds; the complete ones
    // are kept, the rest waits in buffer. Answers where the lines this completed went, if it completed any.
    std::optional<Place> storeLocked(const char* data, size_t size) {
        if (logFd >= 0)
            Descriptor::writeAll(logFd, QByteArrayView(data, qsizetype(size))); // a failed write must not stop the run
        const char* end = data + size;
        const char* lineEnd = end;
        while (lineEnd > data && lineEnd[-1] != '\n')
            --lineEnd;
        std::optional<Place> completed;
        if (lineEnd > data) {
            completed = keepLocked(buffer, QByteArrayView(data, lineEnd - data));
            buffer.resize(0);
        }
        buffer.append(lineEnd, qsizetype(end - lineEnd));
        return completed;
    }

    // The unfinished last line becomes a line of its own.
    void completeRestLocked() {
        if (buffer.isEmpty())
            return;
        keepLocked(buffer, "\n");
        buffer.resize(0);
    }

    // The reading thread: stores whatever the pipe brings, never waiting for anything else. Once the runner is
    // gone nobody can ask for the output, and what comes is dropped.
    void read(int fd, const std::weak_ptr<ScriptRunner>& runner) {
        const std::unique_ptr<char[]> chunk(new char[readChunkSize]);
        for (;;) {
            const ssize_t n = ChildProcess::readSome(fd, chunk.get(), readChunkSize);
            if (n <= 0)
                break;
            if (runner.expired())
                continue;
            bool completed = false;
            {
                const std::lock_guard<std::mutex> guard(lock);
                completed = storeLocked(chunk.get(), size_t(n)).has_value();
            }
            if (completed)
                changed.notify_one();
        }
        ::close(fd);
        {
            const std::lock_guard<std::mutex> guard(lock);
            endOfFile = true;
        }
        changed.notify_one();
    }

    // The handing-over thread. Hands every complete line over as it is kept, as many as there are at a time. The
    // run ends once the script has exited and its pipe reached its end, or the drain time-out after the exit ran
    // out: the unfinished last line is completed, the log closed, and after every line so far has been handed over,
    // onExit is called. Output that comes later (from something the script left running) is still handed over, until
    // the pipe ends.
    void handOver(const Sink& sink, const ExitHandler& onExit, std::chrono::milliseconds drainTimeout) {
        QByteArray scratch;
        bool ended = false;
        bool reported = false;
        std::unique_lock<std::mutex> guard(lock);
        for (;;) {
            if (abandoned)
                return;
            while (!noteLines.empty() && noteLines.front().block == handedTo.block &&
                   noteLines.front().from == handedTo.from) {
                handedTo.from = noteLines.front().to;
                noteLines.pop_front();
            }
            if (handedTo.block < blocks.size()) {
                const Block& block = *blocks[handedTo.block];
                qsizetype end = block.size();
                if (!noteLines.empty() && noteLines.front().block == handedTo.block)
                    end = noteLines.front().from;
                if (handedTo.from < end) {
                    // Stays where it is: what follows is appended behind it.
                    const QByteArrayView lines(block.data() + handedTo.from, end - handedTo.from);
                    handedTo.from = end;
                    guard.unlock();
                    sink.take(lines, scratch);
                    guard.lock();
                    continue;
                }
                if (handedTo.from == block.size() && handedTo.block + 1 < blocks.size()) {
                    ++handedTo.block;
                    handedTo.from = 0;
                    continue;
                }
            }
            if (!ended && exited && (endOfFile || std::chrono::steady_clock::now() >= exitedAt + drainTimeout)) {
                ended = true;
                completeRestLocked();
                finished = true;
                if (logFd >= 0) {
                    ::close(logFd);
                    logFd = -1;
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
                if (!buffer.isEmpty()) {
                    completeRestLocked(); // a late unfinished line
                    continue;
                }
                handingOver = false;
                noteLines.clear();
                return;
            }
            if (exited && !ended)
                changed.wait_until(guard, exitedAt + drainTimeout);
            else
                changed.wait(guard);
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
        note(ChildProcess::errorText(started.error), noteLine);
        return false;
    }

    auto child = std::make_shared<ChildState>();
    child->pid = started.pid;
    bool cancelPending = false;
    {
        const std::lock_guard<std::mutex> guard(d->lock);
        d->child = child;
        d->handingOver = true;
        d->handedTo = d->endLocked(); // what is there came from notes, which handed it over themselves
        cancelPending = d->cancelPending;
    }
    // A cancel that came during the launch is delivered now: nobody has waited for the child yet, so it is there.
    if (cancelPending)
        ::kill(-started.pid, SIGINT);
    const std::shared_ptr<Impl> impl = d;
    const std::weak_ptr<ScriptRunner> weak = weak_from_this();
    const int fd = started.outputFd;

    std::thread handing;
    std::thread reader;
    std::thread waiter;
    try {
        handing = std::thread([impl, sink = std::move(sink), onExit = std::move(onExit), drainTimeout] {
            impl->handOver(sink, onExit, drainTimeout);
        });
        reader = std::thread([impl, weak, fd] { impl->read(fd, weak); });
        waiter = std::thread([impl, child] {
            const int status = waitForChild(child);
            {
                const std::lock_guard<std::mutex> guard(impl->lock);
                impl->exited = true;
                impl->status = status;
                impl->exitedAt = std::chrono::steady_clock::now();
            }
            impl->changed.notify_one();
        });
    } catch (const std::system_error& error) {
        // No thread to read, to wait or to hand over: stop the script rather than leave it unobserved.
        ::kill(-started.pid, SIGKILL);
        ChildProcess::waitForExit(started.pid);
        {
            const std::lock_guard<std::mutex> guard(child->mutex);
            child->exited = true;
        }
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
        if (handing.joinable())
            handing.join();
        note(QString::fromLocal8Bit(error.what()), noteLine);
        return false;
    }
    handing.detach();
    reader.detach();
    waiter.detach();
    return true;
}

void ScriptRunner::cancel() {
    std::shared_ptr<ChildState> child;
    {
        const std::lock_guard<std::mutex> guard(d->lock);
        if (!d->started)
            return;
        child = d->child;
        if (!child) {
            d->cancelPending = true; // run() is launching the script: it delivers this once the child is stored
            return;
        }
    }
    const std::lock_guard<std::mutex> guard(child->mutex);
    if (!child->exited)
        ::kill(-child->pid, SIGINT); // the script leads its own process group, as a terminal's foreground job would
}

void ScriptRunner::note(const QString& text, const LineHandler& onLine) {
    const QByteArray bytes = (text + QLatin1Char('\n')).toUtf8();
    QByteArray lines; // the lines this note completes (with a partial line of the script's before it)
    {
        const std::lock_guard<std::mutex> guard(d->lock);
        if (const std::optional<Impl::Place> place = d->storeLocked(bytes.constData(), size_t(bytes.size()))) {
            lines = QByteArray(d->blocks[place->block]->data() + place->from, place->to - place->from);
            if (d->handingOver)
                d->noteLines.push_back(*place);
        }
    }
    if (onLine)
        handLines(lines.constData(), lines.size(), onLine);
}

QString ScriptRunner::output() const {
    const std::lock_guard<std::mutex> guard(d->lock);
    // Blocks hold whole lines, and a line feed ends any broken sequence: decoding just the new part is exact.
    Impl::Place& at = d->decodedTo;
    while (at.block < d->blocks.size()) {
        const Block& block = *d->blocks[at.block];
        if (at.from < block.size()) {
            d->decoded.append(QString::fromUtf8(block.data() + at.from, block.size() - at.from));
            at.from = block.size();
        }
        if (at.block + 1 == d->blocks.size())
            break;
        ++at.block;
        at.from = 0;
    }
    return d->decoded;
}
