#pragma once

#include "Config/InstallConfig.h"
#include "Failure.h"
#include "ScriptRunner.h"
#include "Util/Timeouts.h"

#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

// Carries out one install, update, repair or uninstall and reports its end exactly once.
class Engine {
public:
    struct Outcome {
        enum class Kind { success, failed };
        Kind kind = Kind::success;
        Failure failure; // failed only

        static Outcome success() { return {}; }
        static Outcome failed(Failure f) { return {Kind::failed, std::move(f)}; }
        bool isSuccess() const { return kind == Kind::success; }
        bool operator==(const Outcome& o) const { return kind == o.kind && (isSuccess() || failure == o.failure); }
    };

    using LineHandler = std::function<void(const QString&)>;
    using TextHandler = ScriptRunner::TextHandler;
    using DoneHandler = std::function<void(const Outcome&)>;

    // Thrown by copyPayload(); message is the platform's or the copy command's error text, or what in the folder
    // stands in the payload's way (then with a fix of its own).
    class CopyError : public std::runtime_error {
    public:
        CopyError(int code, const QString& message, QString fix = QString());
        const int code;
        const QString fix;
        QString description() const { return QString::fromUtf8(what()); }
    };

    // limits bound the payload copy (with its terminate grace) and are the runner's (ScriptRunner::create).
    Engine(InstallConfig config, QString payload, QString logDir, const Timeouts& limits);

    // <resourceDir>/payload when it holds install.sh.
    static std::optional<QString> bundledPayload(const QString& resourceDir);
    static std::optional<QString> bundledPayload(); // in the application's own resource folder
    // The payload's VERSION, trimmed; "" without one.
    static QString bundledVersion(const std::optional<QString>& payload);

    // Copies the payload into the folder without overwriting what is not the installation's own and without writing
    // through a link (InstallFolder::clearWay), then records the payload's entries in the folder's manifest.
    void copyPayload();
    // Runs on the caller's thread until bash is launched; onLine/onDone may then be called from other threads. A run
    // whose log could not be created anywhere (ScriptRunner::logURL() empty) ends failed at once: nothing is copied
    // and no script starts.
    void start(LineHandler onLine, DoneHandler onDone);
    // The same run, its lines handed over many at a time as text (ScriptRunner::runText), the engine's own lines too.
    void startText(TextHandler onText, DoneHandler onDone);
    // Stops the script and what it started once it runs (ScriptRunner::cancel). A cancel before that (before
    // start(), during the copy) is remembered: no script starts, and the run ends failed, saying so in its log. A
    // copy that an interrupt ends (Shell::interrupted: the process is being stopped) ends the run the same way.
    void cancel();
    // Ends the script's process group at once (ScriptRunner::killNow); before the script runs, as cancel().
    void killNow();

    // What a script's exit means: success for status 0, otherwise the failure the log explains (when it has a
    // message) or one that names the status, in the run's language.
    static Outcome exitOutcome(int status, std::optional<Failure> explained, Lang lang);

    // The run ended because the payload could not be copied into the installation folder (a problem of the folder).
    bool copyFailed() const { return copyFailed_.load(); }

    // The run's settings; once the run has begun, dir is the folder's real path (links resolved), which is where the
    // run works.
    const InstallConfig& config() const { return config_; }
    ScriptRunner& runner() const { return *runner_; }

private:
    // noteLine takes the engine's own lines; the script's go to onText when it is set, otherwise to onLine.
    void begin(const LineHandler& noteLine, LineHandler onLine, TextHandler onText, DoneHandler onDone);

    InstallConfig config_;
    QString payload_;
    QString logDir_;
    Timeouts limits_;
    std::shared_ptr<ScriptRunner> runner_;
    bool started_ = false;
    std::atomic<bool> cancelled_{false};
    std::atomic<bool> copyFailed_{false};
    std::atomic<bool> killed_{false};
};
