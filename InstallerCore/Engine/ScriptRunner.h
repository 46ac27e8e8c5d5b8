#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QMap>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>

// Runs one script under /bin/bash, logs every byte it prints, keeps its whole output and hands every complete line,
// cleaned, to a callback as it arrives. Serves exactly one run. Always owned by a shared_ptr (see create()).
//
// Three threads serve a run. One reads the script's pipe and only stores what arrives (the log, the whole output, the
// cut into lines): it never waits for a callback, so however slowly the lines are taken the script is never held up
// and the wait for the end of its output after it exits measures the script alone. One waits for the script to end.
// One hands the complete lines to the callback, from the whole output that is kept anyway: a callback that falls
// behind costs no memory of its own, and onExit comes once every line of the run has been handed over.
class ScriptRunner : public std::enable_shared_from_this<ScriptRunner> {
public:
    using LineHandler = std::function<void(const QString&)>;
    // Many complete lines at once as UTF-8 text: each line exactly what a LineHandler gets for it (decoded, bad
    // bytes as U+FFFD, cleaned with LogParser::strip), followed by "\n".
    using TextHandler = std::function<void(QByteArrayView text)>;
    using ExitHandler = std::function<void(int)>;

    // The log file is a new owner-only file of this run (LogFile::create: install-<yyyyMMdd-HHmmss>.log, a suffix when
    // the name is taken, in the owner-only log folder or the fallback folder).
    static std::shared_ptr<ScriptRunner> create(const QString& logDir);
    static QString defaultLogDir();

    ~ScriptRunner();

    // The path of this run's log file; empty when none could be created.
    QString logURL() const;

    // Starts /bin/bash <script> <args…> in cwd with exactly env, stdin from the null device, stdout and stderr in
    // one pipe. false (after noting the error text) when it cannot start; onExit is then never called.
    bool run(const QString& script, const QStringList& args, const QString& cwd, const QMap<QString, QString>& env,
             LineHandler onLine, ExitHandler onExit);
    // The same run, its lines handed over in batches: for a caller that writes them out rather than looks at each.
    bool runText(const QString& script, const QStringList& args, const QString& cwd, const QMap<QString, QString>& env,
                 TextHandler onText, ExitHandler onExit);

    // SIGINT to the running script; nothing before run or after the end. One that comes while run() launches the
    // script is delivered as soon as the script is there.
    void cancel();

    // A line of our own, through the same buffer, log and callback as the script's output.
    void note(const QString& text, const LineHandler& onLine);

    // Everything so far, each completed line followed by "\n" (raw: escape sequences and carriage returns kept).
    QString output() const;

    // How long the end of the run waits, after the script exited, for the end of its output (5 s unless changed):
    // something the script left running in the background may keep the pipe open for longer. Only the pipe is
    // waited for; handing the lines over takes as long as the callback takes, and is not limited.
    void setDrainTimeout(std::chrono::milliseconds timeout);

    ScriptRunner(const ScriptRunner&) = delete;
    ScriptRunner& operator=(const ScriptRunner&) = delete;

private:
    explicit ScriptRunner(const QString& logDir);
    struct Impl;
    struct Sink;
    bool start(const QString& script, const QStringList& args, const QString& cwd, const QMap<QString, QString>& env,
               const LineHandler& noteLine, Sink sink, ExitHandler onExit);
    std::shared_ptr<Impl> d; // shared with the run's threads
};
