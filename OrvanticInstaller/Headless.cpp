#include "Headless.h"

#include "Config/HomePath.h"
#include "Config/InstallConfig.h"
#include "Config/Validator.h"
#include "Engine/Engine.h"
#include "Engine/InstallFolder.h"
#include "Engine/ScriptRunner.h"
#include "Environment/Checks.h"
#include "Environment/ResourceProfile.h"
#include "Installation/ExistingInstall.h"
#include "Process/Shell.h"
#include "Process/WakePipe.h"
#include "QuitPipe.h"
#include "Util/Descriptor.h"
#include "Util/Diagnostics.h"
#include "Util/SmallFile.h"
#include "Util/Text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include <poll.h>
#include <unistd.h>

namespace Headless {

namespace {

// Standard output and standard error of the mode.
//
// The run's lines come as text, many at a time: the engine's own on the calling thread, the script's on the thread
// of the runner that hands them over. Each piece is written at once and whole, straight to the descriptor (no stdio
// buffer in between). When the reader of stdout stalls, a write waits, and with it the runner's handing over: the
// runner goes on reading the script's pipe into the log until its bounded queue of lines is full, and then the script
// waits too, as it would for any slow reader of its output. The runner reports the end only after the last line was
// handed over, so every line is out before the result line; after the end nothing but the result line is printed,
// which stays the last (late output still reaches the log). A reader that goes away for good makes writes fail: the
// rest is dropped and the install goes on.
class Output {
public:
    Output(int out, int err) : out_(out), err_(err) {}

    void line(const QString& text) { this->text(text.toUtf8() + '\n'); }

    void text(QByteArrayView bytes) {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (!ended_)
            writeLocked(bytes);
    }

    // The run has ended: from here on only the result line.
    void endRun() {
        const std::lock_guard<std::mutex> lock(mutex_);
        ended_ = true;
    }

    void last(const QString& text) {
        const QByteArray bytes = text.toUtf8() + '\n';
        const std::lock_guard<std::mutex> lock(mutex_);
        ended_ = true;
        writeLocked(bytes);
    }

    void error(const QString& text) {
        const QByteArray bytes = text.toUtf8() + '\n';
        const std::lock_guard<std::mutex> lock(mutex_);
        Descriptor::writeAll(err_, bytes);
    }

private:
    // Writes everything, waiting as long as the reader takes; a descriptor that was left non-blocking is waited
    // for too. Any other failure means nobody reads any more.
    void writeLocked(QByteArrayView bytes) {
        if (!gone_ && !Descriptor::writeAll(out_, bytes))
            gone_ = true;
    }

    const int out_;
    const int err_;
    std::mutex mutex_;
    bool ended_ = false;
    bool gone_ = false;
};

// Handed from the thread that ends the run to the waiting one: the outcome, then a byte in the pipe that the waiting
// one polls beside the quit signals' pipe.
struct Box {
    std::mutex mutex;
    std::optional<Engine::Outcome> outcome;
    WakePipe done;

    void put(const Engine::Outcome& o) {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            outcome = o;
        }
        done.wake();
    }
    std::optional<Engine::Outcome> get() {
        const std::lock_guard<std::mutex> lock(mutex);
        return outcome;
    }
};

// Waits until the run has ended. The interrupt signals that come meanwhile (the script runs in a session of its own,
// so Ctrl-C in the terminal reaches only us) become Engine::cancel(): the script's group is stopped and the run ends,
// as any other, with its RESULT line.
Engine::Outcome waitForTheEnd(Box& box, QuitPipe& quit, Engine& engine) {
    bool failing = false; // poll() failed: it is tried again after a pause, never in a loop that spins
    for (;;) {
        if (const std::optional<Engine::Outcome> outcome = box.get())
            return *outcome;
        pollfd fds[2] = {{box.done.readFd(), POLLIN, 0}, {quit.readFd(), POLLIN, 0}};
        const int ready = ::poll(fds, 2, failing || !box.done.ok() ? 50 : -1);
        if (ready < 0 && errno != EINTR) {
            if (!failing)
                qCWarning(lcSignals, "cannot wait for the run's end: poll: %s",
                          qUtf8Printable(Diagnostics::errorText(errno)));
            failing = true;
            continue;
        }
        if (!quit.take().empty())
            engine.cancel();
    }
}

// Why the configuration could not be read, after its path; nothing more for a file that is not there.
QString readProblem(SmallFile::Problem problem) {
    switch (problem) {
    case SmallFile::Problem::notRegular:
        return QStringLiteral(": not a regular file");
    case SmallFile::Problem::tooLarge:
        return QStringLiteral(": larger than 1 MiB");
    case SmallFile::Problem::none:
    case SmallFile::Problem::cannotOpen:
    case SmallFile::Problem::readError:
        break;
    }
    return QString();
}

QString dockerLine(const DockerInfo& info) {
    char memory[64];
    // Never cut short: a byte count that fits a qint64 is under 10^10 GiB, a dozen characters at most.
    (void)std::snprintf(memory, sizeof memory, "%.1f", info.memGB());
    const std::optional<ResourceProfile> profile = ResourceProfile::classify(info.cpus, info.memBytes);
    return QStringLiteral("docker: %1 CPU, %2 GB, profile %3")
        .arg(QString::number(info.cpus), QString::fromLatin1(memory),
             profile ? profile->name(Lang::en) : QStringLiteral("-"));
}

// A folder written as "~…" in the file is expanded as a shell would, by the rule the wizard uses too; no tool on
// the way (the copy, bash, the scripts) would expand it, and the folder would land under the current folder. A
// "~name" that names no user stays as it is, and validation calls it no full path.
InstallConfig withHomeExpanded(InstallConfig config) {
    config.dir = HomePath::expanded(config.dir);
    return config;
}

QString resultLine(const InstallConfig& config, const Engine::Outcome& outcome) {
    if (!outcome.isSuccess()) {
        const Failure& f = outcome.failure;
        // Always exactly one line, whatever the texts hold.
        return QStringLiteral("RESULT: failed message=") + Text::oneLine(f.message) + QStringLiteral(" fix=") +
               Text::oneLine(f.fix) + QStringLiteral(" code=") + Text::oneLine(f.code);
    }
    if (config.action == Action::uninstall) {
        // Removing with the data deletes what the installation made; a folder that held other files too stays.
        if (!config.keepData && QFileInfo::exists(config.dir))
            return QStringLiteral("RESULT: ok uninstalled folder-kept ") + Text::oneLine(config.dir);
        return QStringLiteral("RESULT: ok uninstalled");
    }
    const std::optional<ExistingInstall> installed = ExistingInstall::detect(config.dir);
    QString line = QStringLiteral("RESULT: ok ") + Product::address(installed ? installed->port : config.port);
    if (config.action == Action::install && config.adminEmail.isEmpty()) {
        const QString code = ExistingInstall::readSetupCode(config.dir);
        if (!code.isEmpty())
            line += QStringLiteral(" setup-code ") + code;
    }
    return line;
}

} // namespace

std::variant<PreRun, int> prepare(const QString& configPath, const Options& options, const Printer& out) {
    // A configuration is a small regular file: a FIFO, a device or a huge file is refused rather than waited on or
    // read into memory.
    const SmallFile::Result read = SmallFile::read(configPath);
    if (!read.bytes) {
        out.error(QStringLiteral("cannot read ") + configPath + readProblem(read.problem));
        return 2;
    }
    const QByteArray& json = *read.bytes;

    std::optional<InstallConfig> decoded;
    try {
        decoded = InstallConfig::decode(json);
    } catch (const InstallConfig::DecodeError& e) {
        out.error(configPath + QStringLiteral(": ") + e.description());
        return 2;
    }
    const InstallConfig config = withHomeExpanded(*decoded);

    std::optional<QString> payload;
    if (options.payload)
        payload = QFileInfo(*options.payload).absoluteFilePath();
    else
        payload = Engine::bundledPayload();
    if (!payload) {
        out.error(QStringLiteral("no payload (pass --payload DIR)"));
        return 2;
    }

    const Lang lang = config.uiLang;
    const QString errorPrefix = lang.t(QStringLiteral("HATA: "), QStringLiteral("ERROR: "));

    const QList<Problem> problems = Validator::problems(config);
    if (!problems.isEmpty()) {
        for (const Problem& problem : problems)
            out.error(errorPrefix + problem.text(lang));
        return 1;
    }

    if (config.action == Action::install && ExistingInstall::detect(config.dir)) {
        out.error(errorPrefix + lang.t(config.dir + QStringLiteral(" klasöründe zaten bir kurulum var."),
                                       config.dir + QStringLiteral(" already holds an installation.")));
        return 1;
    }

    // What the copy would overwrite or write through is refused before anything is copied.
    if (config.action == Action::install || config.action == Action::update) {
        const QString dir = FileSystem::standard().resolvedPath(QDir(config.dir).absolutePath());
        if (const std::optional<InstallFolder::Obstacle> obstacle = InstallFolder::inspect(dir, *payload).obstacle) {
            out.error(errorPrefix + obstacle->text(dir, lang));
            return 1;
        }
    }

    // An interrupt ends the steps here, and while Docker is asked (the command is ended at once): it is said as what
    // it is, never as a problem of Docker's.
    const auto interrupted = [&]() -> bool {
        const std::optional<int> signal = out.interrupted ? out.interrupted() : std::nullopt;
        if (signal)
            out.error(interruptedLine(lang, *signal));
        return signal.has_value();
    };
    if (interrupted())
        return 1;
    const Checks::DockerState docker = Checks::docker(options.limits);
    if (interrupted())
        return 1;
    if (!docker.isRunning()) {
        out.error(errorPrefix + lang.t(QStringLiteral("Docker Desktop çalışmıyor."),
                                       QStringLiteral("Docker Desktop is not running.")));
        return 1;
    }
    out.line(dockerLine(docker.info));
    return PreRun{config, *payload, docker};
}

QString interruptedLine(Lang lang, int signal) {
    const QString name = QuitPipe::name(signal);
    return lang.t(QStringLiteral("HATA: ") + name + QStringLiteral(" ile kesildi; hiçbir şey değiştirilmedi."),
                  QStringLiteral("ERROR: Interrupted by ") + name + QStringLiteral("; nothing was changed."));
}

int run(const QString& configPath, const Options& options) {
    // First thing: from here on the quit signals wait in the pipe, and every short command (the Docker check, the
    // copy) watches it, so one that comes is taken at once wherever the mode stands.
    QuitPipe quit;
    Shell::setInterruptDescriptor(quit.readFd());
    struct Unwatch {
        ~Unwatch() { Shell::setInterruptDescriptor(-1); }
    } unwatch;

    // Shared with the engine's callbacks, which run on the runner's threads until the engine goes.
    const auto output = std::make_shared<Output>(options.out, options.err);
    Output& out = *output;

    const std::variant<PreRun, int> prepared =
        prepare(configPath, options,
                {[&out](const QString& text) { out.error(text); }, [&out](const QString& text) { out.line(text); },
                 [&quit] { return quit.interrupted(); }});
    if (const int* status = std::get_if<int>(&prepared))
        return *status;
    const PreRun& pre = std::get<PreRun>(prepared);
    if (const std::optional<int> signal = quit.interrupted()) {
        out.error(interruptedLine(pre.config.uiLang, *signal));
        return 1;
    }

    // From the "log:" line on, the run has begun: an interrupt stops it and it ends with its RESULT line.
    auto engine = std::make_shared<Engine>(pre.config, pre.payload, ScriptRunner::defaultLogDir(), options.limits);
    // Without a log file there is no "log:" line; the engine then ends the run at once, saying why.
    const QString log = engine->runner().logURL();
    if (!log.isEmpty())
        out.line(QStringLiteral("log: ") + log);

    const auto box = std::make_shared<Box>();
    // A signal that came before the run began (after the steps above) is taken now: the engine remembers a cancel
    // that comes before its script starts. One that comes during the copy ends the copy (see Engine).
    if (!quit.take().empty())
        engine->cancel();
    engine->startText([output](QByteArrayView text) { output->text(text); },
                      [output, box](const Engine::Outcome& outcome) {
                          output->endRun();
                          box->put(outcome);
                      });
    const Engine::Outcome outcome = waitForTheEnd(*box, quit, *engine);

    // Every thread of the run is joined here, before the last lines: the engine goes, and its runner with it.
    const InstallConfig config = engine->config();
    const std::optional<ScriptRunner::LogCut> cut = engine->runner().logCut();
    engine.reset();

    if (cut)
        out.error(cut->warning(config.uiLang, log));
    out.last(resultLine(config, outcome));
    return outcome.isSuccess() ? 0 : 1;
}

} // namespace Headless
