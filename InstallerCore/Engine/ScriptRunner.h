#pragma once

#include "Config/Lang.h"
#include "Failure.h"
#include "ScriptOutput.h"
#include "Util/Timeouts.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QMap>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

// Runs one script under /bin/bash, logs every byte it prints and hands every complete line, cleaned, to a callback as
// it arrives. Serves exactly one run. Always owned by a shared_ptr (see create()).
//
// The log file is the complete record of the output; in memory the runner keeps only what is bounded: what
// ScriptOutput keeps (the end of the output, the failure it explains so far, the unfinished last line) and the lines
// not yet handed over. A line longer than maxLineBytes is handed over in pieces of at most that size; the log keeps
// it whole. LineCleaning makes the lines into what the callbacks get.
//
// Four threads of the runner's own serve a run; the runner owns them and its destructor waits for them. One reads the
// script's pipe, a batch at a time (a widened pipe, and a pause of a millisecond after a small read): it writes the
// log, passes the bytes to ScriptOutput and queues the lines it completes. One hands the queued lines to the callback,
// many at a time, so the reading waits for a slow callback only once the queue is full (the script then waits for us,
// as for any slow reader of its output). One waits for the script to end. One carries out a stop when one is asked
// for. onExit comes once every line of the run has been handed over.
//
// The script leads a process group of its own. cancel() stops that group: SIGINT first, then, for what is left
// a stop step later (Timeouts::stopStep), SIGTERM, and after another step SIGKILL; a stopped run ends only once no
// process of the group is left. A script that ends by itself is left alone with whatever it started in the
// background.
//
// Once the script has exited, its end waits for the end of its output for at most Timeouts::outputDrain: something the
// script left running in the background may keep the pipe open for longer. Only the pipe is waited for; handing the
// lines over takes as long as the callback takes, and is not limited.
//
// Destroying the runner ends what it serves: a run still going is ended as killNow() ends it (onExit still comes, on
// a thread of the runner's, before the destructor returns), the reading stops even when something the script left
// running holds its pipe open, and every thread is joined. The callbacks are released then, on the destroying
// thread; they must not hold the runner itself (a weak_ptr will do), or it would never be destroyed.
//
// The log is written as the output comes. When a write fails (no space, an I/O error) or the file turns out removed,
// the log is cut there: the run goes on, nothing more is written to the file (a later write that succeeded would
// leave a hole), logCut() says where and why, and the output kept in memory is unaffected. While the log is open,
// the program's own warnings (Diagnostics) are written into it as lines of their own.
class ScriptRunner : public std::enable_shared_from_this<ScriptRunner> {
public:
    using LineHandler = std::function<void(const QString&)>;
    // Many complete lines at once as UTF-8 text: each line exactly what a LineHandler gets for it (decoded, bad
    // bytes as U+FFFD, cleaned with LogParser::strip), followed by "\n".
    using TextHandler = std::function<void(QByteArrayView text)>;
    using ExitHandler = std::function<void(int)>;

    // The log could not be written to the end: it holds the run's first `bytes` bytes and nothing after them.
    struct LogCut {
        qint64 bytes = 0;
        int error = 0; // errno of the write that failed; 0: the file was removed during the run
        bool operator==(const LogCut&) const = default;

        // Why, in lang: the system's text for the error, or that the file was removed.
        QString reason(Lang lang) const;
        // A line for standard error: "WARNING: The log file FILE is cut after N bytes (REASON); …".
        QString warning(Lang lang, const QString& path) const;
        // A short sentence for a page: "The log file is cut after N bytes: REASON."
        QString summary(Lang lang) const;
    };

    // The most bytes of output that tail() answers.
    static constexpr qsizetype tailBytes = ScriptOutput::tailBytes;
    // The longest line, in bytes, that reaches the callback, the tail and the failure in one piece.
    static constexpr qsizetype maxLineBytes = ScriptOutput::maxLineBytes;

    // The log file is a new owner-only file of this run (LogFile::create: install-<yyyyMMdd-HHmmss>.log, a suffix when
    // the name is taken, in the owner-only log folder or the fallback folder). Of limits, the runner takes the output
    // drain and the stop step.
    static std::shared_ptr<ScriptRunner> create(const QString& logDir, const Timeouts& limits);
    static QString defaultLogDir();

    ~ScriptRunner();

    // The path (not a URL, whatever the name says) of this run's log file; empty when none could be created.
    QString logURL() const;
    // Where and why the log was cut; absent while it holds everything written so far.
    std::optional<LogCut> logCut() const;

    // Starts /bin/bash <script> <args…> in cwd with exactly env, stdin from the null device, stdout and stderr in
    // one pipe. false (after noting the error text) when it cannot start; onExit is then never called.
    bool run(const QString& script, const QStringList& args, const QString& cwd, const QMap<QString, QString>& env,
             LineHandler onLine, ExitHandler onExit);
    // The same run, its lines handed over in batches: for a caller that writes them out rather than looks at each.
    bool runText(const QString& script, const QStringList& args, const QString& cwd, const QMap<QString, QString>& env,
                 TextHandler onText, ExitHandler onExit);

    // Stops the script and what it started (see above); nothing before run, after the end or once stopping. One
    // that comes while run() launches the script is delivered as soon as the script is there.
    void cancel();
    // Ends the script's process group at once: SIGKILL to every process in it, then a short wait for the script to be
    // reaped. Nothing before run or after the end.
    void killNow();

    // A line of our own, through the same buffer, log and callback as the script's output.
    void note(const QString& text, const LineHandler& onLine);

    // The end of the output so far: its last complete lines, at most tailBytes bytes of them, raw (escape sequences
    // and carriage returns kept), each followed by "\n".
    QString tail() const;
    // What LogParser::failure answers for the whole output so far (its complete lines).
    std::optional<Failure> failure() const;

    ScriptRunner(const ScriptRunner&) = delete;
    ScriptRunner& operator=(const ScriptRunner&) = delete;

private:
    ScriptRunner(const QString& logDir, const Timeouts& limits);
    struct Impl;
    struct Sink;
    bool start(const QString& script, const QStringList& args, const QString& cwd, const QMap<QString, QString>& env,
               const LineHandler& noteLine, Sink sink, ExitHandler onExit);
    std::shared_ptr<Impl> d; // its threads are the runner's own, joined before it goes
};
