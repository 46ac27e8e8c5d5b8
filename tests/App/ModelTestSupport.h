#pragma once

// Shared pieces of the WizardModel tests: the fake docker with a state a test can switch while the model polls it,
// payloads made on the spot, and a fixture that starts every test from a clean home.

#include "AppTestSupport.h"
#include "FakeDesktop.h"
#include "Installation/LastInstall.h"
#include "Model/WizardModel.h"
#include "Platform/Platform.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

// The fixtures' fake docker (first on PATH in every test process) in its state-folder mode, so a test can switch
// Docker between running, stopped and hanging while the model polls it, and count the calls. The folder is named in
// the environment once per test process, before any background work starts.
class FakeDockerCommand {
public:
    static FakeDockerCommand& instance() {
        static FakeDockerCommand fake;
        return fake;
    }

    void setRunning(bool running) { setState(running ? "running\n" : "stopped\n"); }
    // docker info then hangs for a few seconds (FAKE_DOCKER_HANG_SECONDS; as a Docker that does not answer) and fails.
    void setHanging() { setState("hang\n"); }
    // docker info answers, closes its output and never ends.
    void setWedged() { setState("wedged\n"); }
    // A hanging docker info is in progress right now; the file holds its process number.
    bool hung() const { return QFile::exists(hungFile()); }
    QString hungFile() const { return dir_.filePath(QStringLiteral("hung")); }
    void clearCalls() { QFile::remove(logPath()); }
    // Calls whose first argument is the given command ("info", "compose").
    int calls(const QString& command) const {
        const QByteArray call = "docker " + command.toUtf8();
        int n = 0;
        for (const QByteArray& line : TestSupport::readFile(logPath()).split('\n'))
            if (line == call || line.startsWith(call + ' '))
                ++n;
        return n;
    }

private:
    FakeDockerCommand() {
        setRunning(true);
        qputenv("FAKE_DOCKER_STATE_DIR", QFile::encodeName(dir_.path()));
    }
    // Replaced in one step, so a docker call never reads a half-written state.
    void setState(const QByteArray& state) {
        QSaveFile file(dir_.filePath(QStringLiteral("state")));
        if (!file.open(QIODevice::WriteOnly) || file.write(state) != state.size() || !file.commit())
            qFatal("cannot write the fake docker's state");
    }
    QString logPath() const { return dir_.filePath(QStringLiteral("calls.log")); }

    QTemporaryDir dir_;
};

// The file system as it is, but with Homebrew wherever a test says.
class BrewFileSystem : public FileSystem {
public:
    explicit BrewFileSystem(std::optional<QString> brew) : brew_(std::move(brew)) {}
    bool isExecutableFile(const QString& path) const override {
        if (path.endsWith(QLatin1String("/brew")))
            return brew_ && path == *brew_;
        return FileSystem::isExecutableFile(path);
    }

private:
    std::optional<QString> brew_;
};

namespace ModelTest {

// A payload folder: install.sh and uninstall.sh with the given bodies (after "#!/bin/bash" and a cd into the
// installation folder), VERSION and LICENSE.md.
inline QString makePayload(const QString& dir, const QByteArray& install,
                           const QByteArray& uninstall = "rm -f deploy/docker/.env\necho '==> Removed'\n",
                           const QByteArray& version = "1.4.2\n") {
    const QByteArray head = "#!/bin/bash\ncd \"$(dirname \"$0\")\" || exit 9\n";
    TestSupport::writeFile(dir + QStringLiteral("/install.sh"), head + install, 0755);
    TestSupport::writeFile(dir + QStringLiteral("/uninstall.sh"), head + uninstall, 0755);
    TestSupport::writeFile(dir + QStringLiteral("/VERSION"), version);
    TestSupport::writeFile(dir + QStringLiteral("/LICENSE.md"), "Türkçe lisans\n---\nEnglish licence\n");
    return dir;
}

// The .env of an installation in dir.
inline void writeInstallation(const QString& dir, int port, int grpcPort, const QString& setupCode,
                              const QString& project = QString(), const QString& version = QStringLiteral("1.2.3")) {
    QByteArray env = "ORVANTIC_SECRET_KEY=s3cr3t\n";
    env += "ORVANTIC_PORT=" + QByteArray::number(port) + "\n";
    env += "ORVANTIC_GRPC_PORT=" + QByteArray::number(grpcPort) + "\n";
    env += "ORVANTIC_SETUP_CODE=" + setupCode.toUtf8() + "\n";
    if (!project.isEmpty())
        env += "ORVANTIC_COMPOSE_PROJECT=" + project.toUtf8() + "\n";
    TestSupport::writeFile(dir + QStringLiteral("/deploy/docker/.env"), env);
    TestSupport::writeFile(dir + QStringLiteral("/VERSION"), version.toUtf8() + "\n");
}

// Waits until the model's background file work has ended (the answer applied); false on time-out.
inline bool settled(const WizardModel& model) {
    return TestSupport::waitUntil([&] { return !model.busy(); });
}

// Short waits for Docker and a short pause before a look, so that a test waits out none of the product's; the short
// programs, the run and the upload keep the product's time-outs unless a test shortens one of them.
inline const WizardModel::Timing& fastTiming() {
    static const WizardModel::Timing timing = [] {
        WizardModel::Timing t;
        t.dockerPoll = std::chrono::milliseconds(50);
        t.dockerStartWait = std::chrono::milliseconds(400);
        t.dockerInstallWait = std::chrono::milliseconds(400);
        t.reportUpload = std::chrono::seconds(5);
        t.lookDelay = std::chrono::milliseconds(20);
        return t;
    }();
    return timing;
}

// Every test: docker running, no remembered installation, nothing in ~/orvantic, a scratch folder.
class Fixture : public testing::Test {
protected:
    void SetUp() override {
        FakeDockerCommand::instance().setRunning(true);
        FakeDockerCommand::instance().clearCalls();
        LastInstall::set(std::nullopt);
        QDir(TestSupport::home() + QStringLiteral("/orvantic")).removeRecursively();
        ASSERT_TRUE(scratch.isValid());
    }
    void TearDown() override { LastInstall::set(std::nullopt); }

    QString path(const QString& name) const { return scratch.filePath(name); }

    std::unique_ptr<WizardModel> makeModel(std::optional<QString> payload, Lang lang = Lang::en,
                                           const FileSystem& fs = FileSystem::standard(),
                                           WizardModel::PortBusy portBusy = PortProbe::isBusy) {
        return std::make_unique<WizardModel>(std::move(payload), lang, desktop, fs, fastTiming(), std::move(portBusy));
    }

    QTemporaryDir scratch;
    FakeDesktop desktop;
};

} // namespace ModelTest
