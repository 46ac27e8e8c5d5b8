// SIGTERM, SIGINT and SIGHUP reach the wizard as a request to quit. The first stops a run as "Stop and quit" does,
// without asking: the script is interrupted, the run ends (its log closed, its report written) and then the
// application quits; with no run it quits at once. A second one kills the script's process group and quits at once,
// without waiting for the run's end.
#include "ModelTestSupport.h"
#include "QuitSignals.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>

#include <csignal>

#include <unistd.h>

using ModelTest::Fixture;
using Page = WizardModel::Page;

namespace {

struct Case {
    const char* name;
    int signal;
};

using TestSupport::PrintTo; // cases are listed by name

bool alive(pid_t pid) {
    return ::kill(pid, 0) == 0;
}

// True when a descriptor of this process is open on the file.
bool openHere(const QString& file) {
    const QString canonical = QFileInfo(file).canonicalFilePath();
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString& fd : fds.entryList(QDir::Files | QDir::System))
        if (QFileInfo(fds.filePath(fd)).symLinkTarget() == canonical)
            return true;
    return false;
}

void processEventsFor(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

class WizardQuitSignal : public Fixture, public ::testing::WithParamInterface<Case> {
protected:
    void TearDown() override {
        if (scriptPid > 1)
            ::kill(-scriptPid, SIGKILL); // the script leads its own group
        Fixture::TearDown();
    }

    // A model whose run is going: its script has written its process number and waits.
    std::unique_ptr<WizardModel> runningModel(const QByteArray& script) {
        const QString pidFile = path("script.pid");
        const QString payload =
            ModelTest::makePayload(path("payload"), script + "echo $$ > '" + QFile::encodeName(pidFile) +
                                                        "'\necho '==> [1] Waiting'\nsleep 60\n");
        auto model = makeModel(payload);
        model->editConfig([&](InstallConfig& c) { c.dir = path("orvantic"); });
        model->setPage(Page::summary);
        model->next();
        // The file exists a moment before the number is in it.
        EXPECT_TRUE(
            TestSupport::waitUntil([&] { return TestSupport::readFile(pidFile).endsWith('\n') && model->running(); }));
        scriptPid = pid_t(TestSupport::readFile(pidFile).trimmed().toLongLong());
        return model;
    }

    void connect(QuitSignals& signals, WizardModel& model) {
        QObject::connect(&signals, &QuitSignals::received, &model, [&model] { model.quitRequested(); });
    }

    pid_t scriptPid = -1;
};

TEST_P(WizardQuitSignal, FirstSignalStopsTheRunThenQuits) {
    QuitSignals signals;
    ASSERT_TRUE(signals.active());
    auto model = runningModel("");
    ASSERT_GT(scriptPid, 1);
    connect(signals, *model);

    ::kill(::getpid(), GetParam().signal);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return desktop.quits > 0; }, 30000)) << "never quit";

    EXPECT_EQ(desktop.quits, 1);
    EXPECT_TRUE(desktop.questions.isEmpty()) << "a signal asks nothing";
    EXPECT_FALSE(model->running());
    ASSERT_TRUE(model->outcome());
    EXPECT_FALSE(model->outcome()->isSuccess());
    EXPECT_FALSE(alive(scriptPid));
    ASSERT_TRUE(model->logURL());
    EXPECT_FALSE(openHere(*model->logURL())) << "the log is still open";
    EXPECT_TRUE(TestSupport::readFile(*model->logURL()).contains("==> [1] Waiting"));
    ASSERT_TRUE(model->reportFile());
    EXPECT_TRUE(QFileInfo(*model->reportFile()).isFile());
}

TEST_P(WizardQuitSignal, WithoutARunTheFirstSignalQuitsAtOnce) {
    QuitSignals signals;
    ASSERT_TRUE(signals.active());
    auto model = makeModel(std::nullopt);
    connect(signals, *model);
    ::kill(::getpid(), GetParam().signal);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return desktop.quits > 0; }, 10000));
    EXPECT_EQ(desktop.quits, 1);
    EXPECT_TRUE(desktop.questions.isEmpty());
}

TEST_P(WizardQuitSignal, SecondSignalQuitsWithoutWaitingForTheRun) {
    QuitSignals signals;
    ASSERT_TRUE(signals.active());
    auto model = runningModel("trap '' INT\n"); // a script that does not stop when asked
    ASSERT_GT(scriptPid, 1);
    connect(signals, *model);

    ::kill(::getpid(), GetParam().signal);
    processEventsFor(500);
    EXPECT_EQ(desktop.quits, 0) << "the first signal waits for the run's end";
    EXPECT_TRUE(model->running());

    ::kill(::getpid(), GetParam().signal);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return desktop.quits > 0; }, 10000));
    EXPECT_EQ(desktop.quits, 1);
    EXPECT_TRUE(TestSupport::waitUntil([&] { return ::kill(scriptPid, 0) != 0; }, 5000))
        << "the second signal kills the script that ignores SIGINT";
    EXPECT_TRUE(model->requestClose()) << "closing the window no longer asks";
    EXPECT_TRUE(desktop.questions.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Signals, WizardQuitSignal,
                         ::testing::Values(Case{"Sigterm", SIGTERM}, Case{"Sigint", SIGINT}, Case{"Sighup", SIGHUP}),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

} // namespace
