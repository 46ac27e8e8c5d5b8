#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>

// Runs one script under /bin/bash, logs every byte it prints, keeps its whole output and hands every complete line,
// cleaned, to a callback as it arrives. Serves exactly one run. Always owned by a shared_ptr (see create()).
class ScriptRunner : public std::enable_shared_from_this<ScriptRunner> {
public:
    using LineHandler = std::function<void(const QString&)>;
    using ExitHandler = std::function<void(int)>;

    // The log folder is created owner-only; the log file install-<yyyyMMdd-HHmmss>.log owner read/write.
    static std::shared_ptr<ScriptRunner> create(const QString& logDir);
    static QString defaultLogDir();

    ~ScriptRunner();

    // The path of this run's log file.
    QString logURL() const;

    // Starts /bin/bash <script> <args…> in cwd with exactly env, stdin from the null device, stdout and stderr in
    // one pipe. false (after noting the error text) when it cannot start; onExit is then never called.
    bool run(const QString& script, const QStringList& args, const QString& cwd, const QMap<QString, QString>& env,
             LineHandler onLine, ExitHandler onExit);

    // SIGINT to the running script; nothing before run or after the end.
    void cancel();

    // A line of our own, through the same buffer, log and callback as the script's output.
    void note(const QString& text, const LineHandler& onLine);

    // Everything so far, each completed line followed by "\n" (raw: escape sequences and carriage returns kept).
    QString output() const;

    // How long the end of the run waits, after the script exited, for the rest of its output (5 s unless changed).
    // Something the script left running in the background may keep the pipe open for longer.
    void setDrainTimeout(std::chrono::milliseconds timeout);

    ScriptRunner(const ScriptRunner&) = delete;
    ScriptRunner& operator=(const ScriptRunner&) = delete;

private:
    explicit ScriptRunner(const QString& logDir);
    struct Impl;
    std::unique_ptr<Impl> d;
};
