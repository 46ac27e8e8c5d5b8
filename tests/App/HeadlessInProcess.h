#pragma once
// The headless mode and the dry run inside the test process, as main() runs them but with the time-outs the test
// chooses: a case about a limit (a docker that never ends, a background child holding the script's output, a stop that
// has to escalate) waits for a short one instead of the product's. The mode runs on a thread of its own, its standard
// output and standard error into files of the test (or stdout into a pipe the test holds), so that the test can watch
// what comes and send the quit signals meanwhile. The fake docker is the one first on this process's
// PATH, set by this process's environment.

#include "DryRun.h"
#include "Headless.h"
#include "HeadlessHarness.h"

#include <QFile>

#include <atomic>
#include <csignal>
#include <memory>
#include <thread>

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

// One run of the mode; its owner waits for its end.
class InProcessRun {
public:
    enum class Mode { headless, dryRun };

    // out: the descriptor for its standard output, kept open by the caller; -1: outFile.
    InProcessRun(const QString& configPath, Headless::Options options, Mode mode, const QString& outFile,
                 const QString& errFile, int out = -1)
        : outFile_(outFile), errFile_(errFile) {
        ownOut_ = out < 0 ? openFile(outFile) : -1;
        errFd_ = openFile(errFile);
        options.out = out < 0 ? ownOut_ : out;
        options.err = errFd_;
        thread_ = std::thread([this, configPath, options, mode] {
            status_ = mode == Mode::dryRun ? DryRun::run(configPath, options) : Headless::run(configPath, options);
            done_.store(true);
        });
    }

    ~InProcessRun() {
        thread_.join();
        for (const int fd : {ownOut_, errFd_})
            if (fd >= 0)
                ::close(fd);
    }

    InProcessRun(const InProcessRun&) = delete;
    InProcessRun& operator=(const InProcessRun&) = delete;

    bool ended() const { return done_.load(); }

    // What it has printed so far (standard output when it goes into its file).
    QByteArray out() const { return TestSupport::readFile(outFile_); }
    QByteArray err() const { return TestSupport::readFile(errFile_); }

    // Sends a quit signal to the run's thread, as a signal to the program reaches the mode's thread (the one that set
    // up its quit pipe, or one started after it): the run's quit pipe takes it.
    void signal(int number) { ::pthread_kill(thread_.native_handle(), number); }

    // The status and everything printed, once it has ended; status -2 when it has not ended within timeoutMs (the
    // owner then still waits for its end).
    HeadlessResult finish(int timeoutMs = 60000) {
        HeadlessResult r;
        if (!TestSupport::waitUntil([this] { return done_.load(); }, timeoutMs)) {
            r.status = -2;
            return r;
        }
        r.status = status_;
        r.out = out();
        r.err = err();
        return r;
    }

private:
    static int openFile(const QString& path) {
        return ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    }

    QString outFile_;
    QString errFile_;
    int ownOut_ = -1;
    int errFd_ = -1;
    int status_ = -1;
    std::atomic<bool> done_{false};
    std::thread thread_;
};

class HeadlessInProcess : public HeadlessHarness {
protected:
    void SetUp() override {
        HeadlessHarness::SetUp();
        setFake("FAKE_DOCKER_LOG", dockerLogPath());
    }
    void TearDown() override {
        for (const QByteArray& name : fakeSettings_)
            qunsetenv(name.constData());
        HeadlessHarness::TearDown();
    }

    // A setting of the fake docker's (a FAKE_DOCKER_* variable) for the runs of this test.
    void setFake(const QByteArray& name, const QString& value) {
        qputenv(name.constData(), QFile::encodeName(value));
        fakeSettings_ << name;
    }

    // Starts a run of configuration with payload (the fake's settings as they are now); out as for InProcessRun.
    std::unique_ptr<InProcessRun> start(const QJsonObject& config, const QString& payload, const Timeouts& limits,
                                        InProcessRun::Mode mode = InProcessRun::Mode::headless, int out = -1) {
        const QString name = QStringLiteral("in-process-%1").arg(++configs);
        const QString configPath = path(name + QStringLiteral(".json"));
        TestSupport::writeFile(configPath, QJsonDocument(config).toJson());
        return std::make_unique<InProcessRun>(configPath, Headless::Options{payload, limits}, mode,
                                              path(name + QStringLiteral(".out")), path(name + QStringLiteral(".err")),
                                              out);
    }

    HeadlessResult runInProcess(const QJsonObject& config, const QString& payload, const Timeouts& limits) {
        return start(config, payload, limits)->finish();
    }

private:
    QByteArrayList fakeSettings_;
};
