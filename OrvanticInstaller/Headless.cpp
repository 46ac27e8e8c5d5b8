#include "Headless.h"

#include "Args.h"

#include "Config/InstallConfig.h"
#include "Config/Validator.h"
#include "Engine/Engine.h"
#include "Engine/ExistingInstall.h"
#include "Engine/ScriptRunner.h"
#include "Environment/Checks.h"
#include "Environment/ResourceProfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>
#include <semaphore>
#include <thread>

#include <pthread.h>
#include <time.h>

namespace Headless {

namespace {

// Standard output and standard error of the mode.
//
// During the run, lines come from the calling thread (the engine's notes) and from the runner's threads (the
// script's output). They go through one queue to a writer thread that writes whatever has queued up in one go and
// flushes at once: every line leaves as soon as it arrives, lines stay whole and in order, and a script that floods
// costs one write per burst rather than one per line. The queue is bounded, so a reader of stdout that falls behind
// slows the script down instead of growing memory. Once the result line is out nothing more is printed: it stays
// the last line (late output still reaches the log).
class Output {
public:
    ~Output() { stop(); }

    void line(const QString& text) {
        QByteArray bytes = text.toUtf8();
        bytes += '\n';
        std::unique_lock<std::mutex> lock(mutex_);
        if (closed_)
            return;
        if (!writer_.joinable()) {
            write(bytes);
            return;
        }
        room_.wait(lock, [this] { return pending_.size() < maxPending || closed_; });
        if (closed_)
            return;
        // The writer only ever waits on an empty queue: waking it for every line would cost a system call each.
        const bool wasEmpty = pending_.isEmpty();
        pending_ += bytes;
        if (wasEmpty)
            work_.notify_one();
    }

    // From here on, lines are written by a thread of their own.
    void startWriter() {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (!writer_.joinable() && !closed_)
            writer_ = std::thread([this] { writeQueued(); });
    }

    // The last line: everything queued before it goes out first; nothing after it.
    void last(const QString& text) {
        line(text);
        stop();
    }

    void error(const QString& text) {
        const QByteArray bytes = text.toUtf8() + '\n';
        const std::lock_guard<std::mutex> lock(mutex_);
        std::fflush(stdout);
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
        std::fflush(stderr);
    }

private:
    static constexpr qsizetype maxPending = 4 * 1024 * 1024;

    static void write(const QByteArray& bytes) {
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
        std::fflush(stdout);
    }

    void writeQueued() {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            work_.wait(lock, [this] { return !pending_.isEmpty() || closed_; });
            if (pending_.isEmpty())
                return; // closed and drained
            // Two buffers take turns, so neither has to grow again from nothing for every batch.
            spare_.swap(pending_);
            room_.notify_all();
            lock.unlock();
            write(spare_);
            spare_.resize(0); // keeps its capacity
            lock.lock();
        }
    }

    void stop() {
        std::thread writer;
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            closed_ = true;
            writer.swap(writer_);
        }
        work_.notify_all();
        room_.notify_all();
        if (writer.joinable() && writer.get_id() != std::this_thread::get_id())
            writer.join();
        else if (writer.joinable())
            writer.detach();
    }

    std::mutex mutex_;
    std::condition_variable work_; // something was queued, or the output closed
    std::condition_variable room_; // the queue has room again
    QByteArray pending_;
    QByteArray spare_; // the batch being written; only the writer thread touches it
    bool closed_ = false;
    std::thread writer_;
};

// Handed from the thread that ends the run to the waiting one; read only after the semaphore was released.
struct Box {
    std::optional<Engine::Outcome> outcome;
    std::binary_semaphore done{0};
};

// The script runs in a session of its own, so Ctrl-C in the terminal reaches only us. While the run goes on, SIGINT
// and SIGTERM are taken by a thread of their own and turned into Engine::cancel(), which interrupts the script; the
// run then ends, as any other, with its RESULT line. Threads started meanwhile inherit the blocked signals; child
// processes start with a clear signal mask.
class InterruptForwarder {
public:
    explicit InterruptForwarder(std::shared_ptr<Engine> engine) {
        sigemptyset(&signals_);
        sigaddset(&signals_, SIGINT);
        sigaddset(&signals_, SIGTERM);
        pthread_sigmask(SIG_BLOCK, &signals_, &previous_);
        thread_ = std::thread([this, engine] {
            const timespec turn{0, 200 * 1000 * 1000};
            while (!finished_.load()) {
                if (sigtimedwait(&signals_, nullptr, &turn) > 0)
                    engine->cancel();
            }
        });
    }

    ~InterruptForwarder() {
        finished_.store(true);
        thread_.join();
        pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
    }

    InterruptForwarder(const InterruptForwarder&) = delete;
    InterruptForwarder& operator=(const InterruptForwarder&) = delete;

private:
    sigset_t signals_{};
    sigset_t previous_{};
    std::atomic<bool> finished_{false};
    std::thread thread_;
};

QString dockerLine(const DockerInfo& info) {
    char memory[64];
    std::snprintf(memory, sizeof memory, "%.1f", double(info.memBytes) / 1073741824.0);
    const std::optional<ResourceProfile> profile = ResourceProfile::classify(info.cpus, info.memBytes);
    return QStringLiteral("docker: %1 CPU, %2 GB, profile %3")
        .arg(QString::number(info.cpus), QString::fromLatin1(memory),
             profile ? profile->name(Lang::en) : QStringLiteral("-"));
}

// A folder written as "~" or "~/…" in the file means the user's home folder, as it would in a shell; no tool on
// the way (the copy, bash, the scripts) would expand it, and the folder would land under the current folder.
InstallConfig withHomeExpanded(InstallConfig config) {
    if (config.dir == QLatin1String("~") || config.dir.startsWith(QLatin1String("~/")))
        config.dir = QDir::homePath() + config.dir.mid(1);
    return config;
}

QString resultLine(const InstallConfig& config, const Engine::Outcome& outcome) {
    if (!outcome.isSuccess()) {
        const Failure& f = outcome.failure;
        return QStringLiteral("RESULT: failed message=") + f.message + QStringLiteral(" fix=") + f.fix +
               QStringLiteral(" code=") + f.code;
    }
    if (config.action == Action::uninstall)
        return QStringLiteral("RESULT: ok uninstalled");
    const std::optional<ExistingInstall> installed = ExistingInstall::detect(config.dir);
    QString line =
        QStringLiteral("RESULT: ok http://localhost:") + QString::number(installed ? installed->port : config.port);
    if (config.action == Action::install && config.adminEmail.isEmpty()) {
        const QString code = ExistingInstall::readSetupCode(config.dir);
        if (!code.isEmpty())
            line += QStringLiteral(" setup-code ") + code;
    }
    return line;
}

} // namespace

int run(const QString& configPath) {
    // Shared with the engine's callbacks, which may outlive this call on the runner's threads.
    const auto output = std::make_shared<Output>();
    Output& out = *output;

    QFile file(configPath);
    if (QFileInfo(configPath).isDir() || !file.open(QIODevice::ReadOnly)) {
        out.error(QStringLiteral("cannot read ") + configPath);
        return 2;
    }
    const QByteArray json = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        out.error(QStringLiteral("cannot read ") + configPath);
        return 2;
    }
    file.close();

    std::optional<InstallConfig> decoded;
    try {
        decoded = InstallConfig::decode(json);
    } catch (const InstallConfig::DecodeError& e) {
        out.error(configPath + QStringLiteral(": ") + e.description());
        return 2;
    }
    const InstallConfig config = withHomeExpanded(*decoded);

    std::optional<QString> payload;
    if (const std::optional<QString> given = argValue(QStringLiteral("--payload")))
        payload = QFileInfo(*given).absoluteFilePath();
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

    const Checks::DockerState docker = Checks::docker();
    if (!docker.isRunning()) {
        out.error(errorPrefix + lang.t(QStringLiteral("Docker Desktop çalışmıyor."),
                                       QStringLiteral("Docker Desktop is not running.")));
        return 1;
    }
    out.line(dockerLine(docker.info));

    const auto engine = std::make_shared<Engine>(config, *payload, ScriptRunner::defaultLogDir());
    out.line(QStringLiteral("log: ") + engine->runner().logURL());

    const auto box = std::make_shared<Box>();
    const InterruptForwarder interrupts(engine);
    out.startWriter();
    engine->start([output](const QString& line) { output->line(line); },
                  [box](const Engine::Outcome& outcome) {
                      box->outcome = outcome;
                      box->done.release();
                  });
    box->done.acquire();

    out.last(resultLine(config, *box->outcome));
    return box->outcome->isSuccess() ? 0 : 1;
}

} // namespace Headless
