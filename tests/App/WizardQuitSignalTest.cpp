// SIGTERM, SIGINT and SIGHUP reach the wizard as a request to quit. The first stops a run as "Stop and quit" does,
// without asking: the script is interrupted, the run ends (its log closed, its report written) and then the
// application quits; with no run it quits at once. A second one kills the script's process group and quits at once,
// without waiting for the run's end.
#include "ModelTestSupport.h"
#include "QuitSignals.h"

#include <QFileInfo>

#include <csignal>
#include <functional>

#include <unistd.h>

using ModelTest::Fixture;
using Page = WizardModel::Page;

namespace {

const struct Signal {
    const char* name;
    int number;
} signalCases[] = {{"SIGTERM", SIGTERM}, {"SIGINT", SIGINT}, {"SIGHUP", SIGHUP}};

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

} // namespace

class WizardQuitSignal : public Fixture {
protected:
    // One signal's case: a desktop, a folder and, once runningModel() has started one, a script of its own.
    struct Run {
        FakeDesktop desktop;
        QString dir;
        pid_t scriptPid = -1;
        ~Run() {
            if (scriptPid > 1)
                ::kill(-scriptPid, SIGKILL); // the script leads its own group
        }
    };

    // A model whose run is going: its script, after prefix, has written its process number and runs wait.
    std::unique_ptr<WizardModel> runningModel(Run& run, const QByteArray& prefix,
                                              const QByteArray& wait = "sleep 60\n") {
        const QString pidFile = run.dir + QStringLiteral("/script.pid");
        const QString payload = ModelTest::makePayload(run.dir + QStringLiteral("/payload"),
                                                       prefix + "echo $$ > '" + QFile::encodeName(pidFile) +
                                                           "'\necho '==> [1] Waiting'\n" + wait);
        auto model = std::make_unique<WizardModel>(payload, Lang::en, run.desktop, FileSystem::standard(),
                                                   ModelTest::fastTiming());
        model->editConfig([&](InstallConfig& c) { c.dir = run.dir + QStringLiteral("/orvantic"); });
        model->setPage(Page::summary);
        model->next();
        // The file exists a moment before the number is in it.
        EXPECT_TRUE(
            TestSupport::waitUntil([&] { return TestSupport::readFile(pidFile).endsWith('\n') && model->running(); }));
        run.scriptPid = pid_t(TestSupport::readFile(pidFile).trimmed().toLongLong());
        return model;
    }

    static void connect(QuitSignals& signals, WizardModel& model) {
        QObject::connect(&signals, &QuitSignals::received, &model, [&model] { model.quitRequested(); });
    }

    // Runs check once for each quit signal, each with a run of its own.
    void forEachSignal(const std::function<void(const Signal&, Run&)>& check) {
        for (const Signal& s : signalCases) {
            SCOPED_TRACE(s.name);
            Run run;
            run.dir = path(QString::fromLatin1(s.name));
            check(s, run);
        }
    }
};

TEST_F(WizardQuitSignal, FirstSignalStopsTheRunThenQuits) {
    forEachSignal([this](const Signal& s, Run& run) {
        QuitSignals signals;
        ASSERT_TRUE(signals.active());
        auto model = runningModel(run, "");
        ASSERT_GT(run.scriptPid, 1);
        connect(signals, *model);

        ::kill(::getpid(), s.number);
        ASSERT_TRUE(TestSupport::waitUntil([&] { return run.desktop.quits > 0; }, 30000)) << "never quit";

        EXPECT_EQ(run.desktop.quits, 1);
        EXPECT_TRUE(run.desktop.questions.isEmpty()) << "a signal asks nothing";
        EXPECT_FALSE(model->running());
        ASSERT_TRUE(model->outcome());
        EXPECT_FALSE(model->outcome()->isSuccess());
        EXPECT_FALSE(alive(run.scriptPid));
        ASSERT_TRUE(model->logURL());
        EXPECT_FALSE(openHere(*model->logURL())) << "the log is still open";
        EXPECT_TRUE(TestSupport::readFile(*model->logURL()).contains("==> [1] Waiting"));
        ASSERT_TRUE(model->reportFile());
        EXPECT_TRUE(QFileInfo(*model->reportFile()).isFile());
    });
}

TEST_F(WizardQuitSignal, WithoutARunTheFirstSignalQuitsAtOnce) {
    forEachSignal([](const Signal& s, Run& run) {
        QuitSignals signals;
        ASSERT_TRUE(signals.active());
        WizardModel model(std::nullopt, Lang::en, run.desktop, FileSystem::standard(), ModelTest::fastTiming());
        connect(signals, model);
        ::kill(::getpid(), s.number);
        ASSERT_TRUE(TestSupport::waitUntil([&] { return run.desktop.quits > 0; }, 10000));
        EXPECT_EQ(run.desktop.quits, 1);
        EXPECT_TRUE(run.desktop.questions.isEmpty());
    });
}

TEST_F(WizardQuitSignal, SecondSignalQuitsWithoutWaitingForTheRun) {
    forEachSignal([this](const Signal& s, Run& run) {
        QuitSignals signals;
        ASSERT_TRUE(signals.active());
        // A script that does not stop when asked: it notes the interrupt and goes on.
        const QString interrupted = run.dir + QStringLiteral("/interrupted");
        auto model = runningModel(run, "trap \"touch '" + QFile::encodeName(interrupted) + "'\" INT\n",
                                  "while :; do sleep 0.1; done\n");
        ASSERT_GT(run.scriptPid, 1);
        connect(signals, *model);

        ::kill(::getpid(), s.number);
        // The stop has reached the script, and the run goes on: the first signal waits for the run's end.
        ASSERT_TRUE(TestSupport::waitUntil([&] { return QFileInfo::exists(interrupted); }));
        EXPECT_EQ(run.desktop.quits, 0) << "the first signal waits for the run's end";
        EXPECT_TRUE(model->running());

        ::kill(::getpid(), s.number);
        ASSERT_TRUE(TestSupport::waitUntil([&] { return run.desktop.quits > 0; }, 10000));
        EXPECT_EQ(run.desktop.quits, 1);
        EXPECT_TRUE(TestSupport::waitUntil([&] { return ::kill(run.scriptPid, 0) != 0; }, 5000))
            << "the second signal kills the script that does not stop when asked";
        EXPECT_TRUE(model->requestClose()) << "closing the window no longer asks";
        EXPECT_TRUE(run.desktop.questions.isEmpty());
    });
}
