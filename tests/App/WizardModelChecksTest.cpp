// The environment checks, the disk measurement, the wait for Docker and the help with installing and starting it.
#include "Environment/DockerLocator.h"
#include "Environment/DockerSetup.h"
#include "ModelTestSupport.h"

#include <QCoreApplication>
#include <QProcess>

using ModelTest::Fixture;
using Property = WizardModel::Property;

namespace {

// One shared instance answers for Docker in these tests: setRunning() changes what the next check
// finds, even in the middle of a wait, and calls("info") tells how many checks have been started.
// The exact counts below rely on that number being zero when a test begins.
FakeDockerCommand& fakeDocker() {
    return FakeDockerCommand::instance();
}

// No state at all gives false, just like a running Docker, so expecting true also proves that a
// result has arrived.
bool isNotRunning(const std::optional<Checks::DockerState>& s) {
    return s && s->kind == Checks::DockerState::Kind::notRunning;
}

// Has to match the folder and file name that installDocker() writes to, as the tests look for the
// file and remove it by this path.
QString commandFilePath() {
    return QDir(DockerSetup::commandFileDir()).filePath(QStringLiteral("orvantic-install-docker.command"));
}

} // namespace

class WizardModelChecks : public Fixture {};

TEST_F(WizardModelChecks, RunChecksTwiceMeasuresOnceAndPublishesInOrder) {
    auto model = makeModel(std::nullopt);
    QList<Property> seen;
    QObject::connect(model.get(), &WizardModel::changed, [&](Property p) { seen << p; });

    // The second request arrives while the first is still under way and is dropped: one docker
    // info call, and one pair of checking signals instead of two.
    model->runChecks();
    model->runChecks();
    EXPECT_TRUE(model->checking());
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !model->checking(); }));

    EXPECT_EQ(fakeDocker().calls(QStringLiteral("info")), 1);
    // The closing checking signal comes after both results, so a listener that reacts to the end
    // of the checks finds Docker's state and the free space already set.
    EXPECT_EQ(seen, (QList<Property>{Property::checking, Property::docker, Property::freeDiskGB, Property::checking}));
    ASSERT_TRUE(model->docker() && model->docker()->isRunning());
    EXPECT_EQ(model->docker()->info.cpus, 8);
    // 16 GB in bytes: 16 × 1024 × 1024 × 1024.
    EXPECT_EQ(model->docker()->info.memBytes, 17179869184LL);
    EXPECT_EQ(model->docker()->info.serverVersion, QStringLiteral("28.5.1"));
    EXPECT_EQ(model->docker()->info.composeVersion, std::optional<QString>(QStringLiteral("2.40.0")));
    ASSERT_TRUE(model->freeDiskGB());
    EXPECT_GT(*model->freeDiskGB(), 0.0);

    // A later request measures again.
    fakeDocker().setRunning(false);
    // Only requests made during a run are dropped; this one comes after checking() turned false.
    // The new state replaces the running one from before, and a Docker that is not running is
    // enough to make checksPass() false.
    model->runChecks();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !model->checking(); }));
    EXPECT_EQ(fakeDocker().calls(QStringLiteral("info")), 2);
    EXPECT_TRUE(isNotRunning(model->docker()));
    EXPECT_FALSE(model->checksPass());
}

TEST_F(WizardModelChecks, FreeSpaceIsMeasuredOnTheNearestExistingFolder) {
    const QString home = TestSupport::home();
    // What the system's own tool reports: free blocks for the user times the block size.
    const auto gb = [](const QString& p) {
        QProcess stat;
        // With -f, stat reports on the file system that holds the path: %a is the number of free
        // blocks for ordinary users, %S the block size.
        stat.start(QStringLiteral("stat"), {QStringLiteral("-f"), QStringLiteral("-c"), QStringLiteral("%a %S"), p});
        stat.waitForFinished();
        const QStringList parts = QString::fromLatin1(stat.readAllStandardOutput()).split(QLatin1Char(' '));
        return parts.value(0).toDouble() * parts.value(1).toDouble() / 1073741824.0;
    };
    // Missing folders are climbed until one exists, at the latest the root:
    // "/no-such-top-folder-1x/a" ends at "/". An empty or relative path has no such starting point
    // and gives no value, rather than the space of the current directory.
    const struct {
        QString near;
        std::optional<QString> measuredAt; // absent: no measurement
    } cases[] = {
        {home + QStringLiteral("/not/there/yet"), home},
        {home + QStringLiteral("/not-there/"), home},
        {home, home},
        {QStringLiteral("/"), QStringLiteral("/")},
        {QStringLiteral("/no-such-top-folder-1x/a"), QStringLiteral("/")},
        {QString(), std::nullopt},
        {QStringLiteral("no-such-relative-1x/a"), std::nullopt},
    };
    const auto check = [&](const auto& c) {
        const std::optional<double> free = Checks::freeGB(c.near);
        // Both must be present or both absent; this also guards the dereference of free below.
        ASSERT_EQ(free.has_value(), c.measuredAt.has_value());
        if (c.measuredAt) { // other processes may write meanwhile: the same volume within a few megabytes
            EXPECT_NEAR(*free, gb(*c.measuredAt), 0.01);
        }
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.near.toStdString());
        check(c);
    }
}

TEST_F(WizardModelChecks, WaitEndsWhenDockerComesUp) {
    fakeDocker().setRunning(false);
    auto model = makeModel(std::nullopt);
    // The 60 seconds are only an upper limit; the wait is meant to end because Docker is switched
    // on further down.
    model->waitForDocker(QStringLiteral("Waiting for Docker"), std::chrono::seconds(60));
    // The text is there as soon as the call returns, before the event loop has delivered a first
    // result.
    EXPECT_EQ(model->dockerBusy(), std::optional<QString>(QStringLiteral("Waiting for Docker")));

    // Intermediate states arrive while the wait shows its text.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return isNotRunning(model->docker()); }));
    EXPECT_TRUE(model->dockerBusy());

    fakeDocker().setRunning(true);
    // Once the busy text is gone the final state must already be in place, since the lines below
    // read it without waiting again.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !model->dockerBusy(); }));
    ASSERT_TRUE(model->docker());
    EXPECT_TRUE(model->docker()->isRunning());
    EXPECT_TRUE(model->checksPass());
}

TEST_F(WizardModelChecks, IntermediateStatesNeedTheBusyText) {
    fakeDocker().setRunning(false);
    auto model = makeModel(std::nullopt);
    model->waitForDocker(QStringLiteral("Waiting"), std::chrono::seconds(60));
    // A second check shows that the loop is polling, so more results will follow after the text is
    // cleared.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return fakeDocker().calls(QStringLiteral("info")) >= 2; }));

    // Another wait ended and cleared the text: this wait's further results are not shown until its own end.
    model->setDockerBusy(std::nullopt);
    // With the state emptied as well, a result that still got through would show up as a value.
    model->setDocker(std::nullopt);
    // If two checks had started by now, the test waits for the fourth: by then the result of the
    // third is on its way to the main thread.
    const int calls = fakeDocker().calls(QStringLiteral("info"));
    // Once check n+2 has started, the result of check n+1 has been posted.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return fakeDocker().calls(QStringLiteral("info")) >= calls + 2; }));
    // Delivers what has been posted, so the state is empty because the result was ignored, not
    // because it was still queued.
    QCoreApplication::processEvents();
    EXPECT_FALSE(model->docker());

    // The end of the wait is treated differently from its intermediate results: the running state
    // is published although the busy text is gone, and the text does not come back.
    fakeDocker().setRunning(true);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return model->docker().has_value(); }));
    EXPECT_TRUE(model->docker()->isRunning());
    EXPECT_FALSE(model->dockerBusy());
}

TEST_F(WizardModelChecks, WaitGivesUpAtItsDeadlineWithTheLastState) {
    fakeDocker().setRunning(false);
    auto model = makeModel(std::nullopt);
    // Docker stays down throughout, so only the 300 milliseconds can end this wait. The last state
    // found is kept together with its reason, and at least two checks must fit in before the
    // deadline.
    model->waitForDocker(QStringLiteral("Waiting"), std::chrono::milliseconds(300));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !model->dockerBusy(); }));
    ASSERT_TRUE(isNotRunning(model->docker()));
    EXPECT_TRUE(model->docker()->reason.contains(QStringLiteral("Cannot connect to the Docker daemon")));
    EXPECT_GE(fakeDocker().calls(QStringLiteral("info")), 2);
}

TEST_F(WizardModelChecks, WaitThatFindsDockerRunningEndsWithoutSleeping) {
    WizardModel::Timing slow = ModelTest::fastTiming();
    // With an hour between two checks, a wait that slept before looking at its first result would
    // not end within the test's patience.
    slow.dockerPoll = std::chrono::hours(1);
    WizardModel model(std::nullopt, Lang::en, desktop, FileSystem::standard(), slow);
    model.waitForDocker(QStringLiteral("Waiting"), std::chrono::seconds(600));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !model.dockerBusy(); }));
    EXPECT_TRUE(model.docker() && model.docker()->isRunning());
    // One check was enough; a second would mean that the loop went on after finding Docker
    // running.
    EXPECT_EQ(fakeDocker().calls(QStringLiteral("info")), 1);
}

TEST_F(WizardModelChecks, DestroyingTheModelEndsASleepingWait) {
    fakeDocker().setRunning(false);
    WizardModel::Timing slow = ModelTest::fastTiming();
    // After its first check the loop has an hour to sleep, so destroying the model has to wake it.
    slow.dockerPoll = std::chrono::hours(1);
    auto model = std::make_unique<WizardModel>(std::nullopt, Lang::en, desktop, FileSystem::standard(), slow);
    model->waitForDocker(QStringLiteral("Waiting"), std::chrono::seconds(3600));
    // The model is destroyed only after the first check has started, so there is a running loop to
    // end.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return fakeDocker().calls(QStringLiteral("info")) == 1; }));
    model.reset(); // returns only once the loop has ended; an hour's sleep would hold it
    QCoreApplication::processEvents();
    // The count is still 1: the woken loop ended without asking Docker again, and handling the
    // remaining events did no harm.
    EXPECT_EQ(fakeDocker().calls(QStringLiteral("info")), 1);
}

TEST_F(WizardModelChecks, StartingDockerDesktopWaitsForItWithTheStartText) {
    fakeDocker().setRunning(false);
    const struct {
        Lang lang;
        QString text;
    } cases[] = {
        {Lang::en, QStringLiteral("Starting Docker Desktop; waiting up to 3 minutes. On its first start you may need "
                                  "to accept its agreement…")},
        {Lang::tr, QStringLiteral("Docker Desktop başlatılıyor; en fazla 3 dakika bekleniyor. İlk açılışta sözleşmeyi "
                                  "kabul etmeniz gerekebilir…")},
    };
    // The text names the wait the model has: the product's, here, which Docker coming up ends early.
    WizardModel::Timing productWait = ModelTest::fastTiming();
    // The expected texts above say 3 minutes, so a change of the default start wait has to be made
    // in both of them too.
    productWait.dockerStartWait = Timeouts().dockerStartWait;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lang.rawValue().toStdString());
        // The previous case left Docker running, which would end this wait at its first check.
        fakeDocker().setRunning(false);
        WizardModel model(std::nullopt, c.lang, desktop, FileSystem::standard(), productWait);
        model.startDockerDesktop();
        EXPECT_EQ(model.dockerBusy(), std::optional<QString>(c.text));
        EXPECT_TRUE(TestSupport::waitUntil([&] { return fakeDocker().calls(QStringLiteral("info")) >= 1; }));
        fakeDocker().setRunning(true);
        EXPECT_TRUE(TestSupport::waitUntil([&] { return !model.dockerBusy(); }));
        EXPECT_TRUE(model.docker() && model.docker()->isRunning());
    }
    // A Docker that never comes up: the wait ends at its deadline, with the last state.
    fakeDocker().setRunning(false);
    auto model = makeModel(std::nullopt);
    model->startDockerDesktop();
    // Only the presence of a text is checked, because its wording depends on the wait this model
    // was given.
    EXPECT_TRUE(model->dockerBusy());
    EXPECT_TRUE(TestSupport::waitUntil([&] { return !model->dockerBusy(); }));
    EXPECT_TRUE(isNotRunning(model->docker()));
}

TEST_F(WizardModelChecks, InstallDockerAsksAndActsOnTheAnswer) {
    const QString brewPath = QStringLiteral("/opt/homebrew/bin/brew");
    const QString brewEN = QStringLiteral("Terminal runs /opt/homebrew/bin/brew install --cask docker; it may ask for "
                                          "your Mac password. Then Docker Desktop opens and the wizard waits for it.");
    const QString brewTR = QStringLiteral("Terminal'de /opt/homebrew/bin/brew install --cask docker çalışır; Mac "
                                          "şifrenizi isteyebilir. Bitince Docker Desktop açılır ve sihirbaz onu "
                                          "bekler.");
    const QString pageEN = QStringLiteral("This Mac has no Homebrew; I will open Docker Desktop's download page. "
                                          "Download and install it, start it, then press Retry.");
    const QString pageTR = QStringLiteral("Bu Mac'te Homebrew yok; Docker Desktop'ın indirme sayfasını açarım. İndirip "
                                          "kurun, açın, sonra Yeniden dene'ye basın.");
    // What must have happened after the answer: no action, a command file run in Terminal, or the
    // download page opened in its place.
    enum class Effect { nothing, commandFile, downloadPage };
    // The path in brew decides which question is asked, and terminalRuns is what the fake desktop
    // reports when it is given the command file. In "brew, yes, no terminal" the file is written
    // but does not run, so the download page is the fallback.
    const struct {
        const char* name;
        std::optional<QString> brew;
        Lang lang;
        Desktop::Choice answer;
        bool terminalRuns;
        QString informative;
        QString firstButton;
        QString secondButton;
        Effect effect;
    } cases[] = {
        {"brew, yes", brewPath, Lang::en, Desktop::Choice::first, true, brewEN, "Yes, install", "Cancel",
         Effect::commandFile},
        {"brew, evet", brewPath, Lang::tr, Desktop::Choice::first, true, brewTR, "Evet, kur", "Vazgeç",
         Effect::commandFile},
        {"brew, cancel", brewPath, Lang::en, Desktop::Choice::second, true, brewEN, "Yes, install", "Cancel",
         Effect::nothing},
        {"brew, yes, no terminal", brewPath, Lang::en, Desktop::Choice::first, false, brewEN, "Yes, install", "Cancel",
         Effect::downloadPage},
        {"no brew, open", std::nullopt, Lang::en, Desktop::Choice::first, true, pageEN, "Open the download page",
         "Cancel", Effect::downloadPage},
        {"no brew, aç", std::nullopt, Lang::tr, Desktop::Choice::first, true, pageTR, "İndirme sayfasını aç", "Vazgeç",
         Effect::downloadPage},
        {"no brew, vazgeç", std::nullopt, Lang::tr, Desktop::Choice::second, true, pageTR, "İndirme sayfasını aç",
         "Vazgeç", Effect::nothing},
    };
    // Docker stays down for all cases, so the wait that follows a command file can end only at its
    // deadline.
    fakeDocker().setRunning(false);
    const auto check = [&](const auto& c) {
        // A file left by the case before would make the existence check below pass or fail
        // wrongly.
        QFile::remove(commandFilePath());
        // A desktop of its own for each case keeps questions, files and addresses from adding up.
        // It and the file system are declared before the model, so they are destroyed after it.
        FakeDesktop answering;
        answering.answers = {c.answer};
        answering.commandFileRuns = c.terminalRuns;
        const BrewFileSystem fs(c.brew);
        WizardModel model(std::nullopt, c.lang, answering, fs, ModelTest::fastTiming());
        QList<Property> seen;
        QObject::connect(&model, &WizardModel::changed, [&](Property p) { seen << p; });

        model.installDocker();

        // Exactly one question, and the check comes before first(), which needs a list that is not
        // empty.
        ASSERT_EQ(answering.questions.size(), 1);
        const FakeDesktop::Question& q = answering.questions.first();
        EXPECT_EQ(q.style, Desktop::Style::informational);
        EXPECT_EQ(q.message, c.lang == Lang::en
                                 ? QStringLiteral("Docker is not installed. May I install it for you?")
                                 : QStringLiteral("Docker kurulu değil. Sizin için kurmama izin verir misiniz?"));
        // The licence note follows both variants of the question, set off by an empty line.
        EXPECT_EQ(q.informativeText, c.informative + QStringLiteral("\n\n") + DockerSetup::licenseNote(c.lang));
        EXPECT_EQ(q.firstButton, c.firstButton);
        EXPECT_EQ(q.secondButton, c.secondButton);

        // Not the same as Effect::commandFile: the file is also written when Terminal then fails
        // to run it.
        const bool wrote = c.brew && c.answer == Desktop::Choice::first;
        EXPECT_EQ(QFile::exists(commandFilePath()), wrote);
        if (wrote) {
            EXPECT_EQ(TestSupport::readFile(commandFilePath()), DockerSetup::commandFile(*c.brew, c.lang).toUtf8());
            // Terminal has to execute the file, hence the x bit; group and others get no access at
            // all.
            EXPECT_EQ(TestSupport::fileMode(commandFilePath()), 0700);
            EXPECT_EQ(answering.commandFiles, QStringList{commandFilePath()});
        }
        // The page must stay closed when the user cancels and when Terminal took the file.
        EXPECT_EQ(answering.openedUrls,
                  c.effect == Effect::downloadPage ? QList<QUrl>{DockerLocator::downloadPage()} : QList<QUrl>{});
        if (c.effect == Effect::commandFile) {
            EXPECT_EQ(model.dockerBusy(),
                      std::optional<QString>(
                          c.lang == Lang::en ? QStringLiteral("Installing Docker Desktop (see the Terminal window)…")
                                             : QStringLiteral("Docker Desktop kuruluyor (Terminal penceresine "
                                                              "bakın)…")));
            // Nothing is really installed here, so the wait runs out and leaves the last state,
            // not running.
            ASSERT_TRUE(TestSupport::waitUntil([&] { return !model.dockerBusy(); }));
            EXPECT_TRUE(isNotRunning(model.docker()));
        } else {
            EXPECT_TRUE(seen.isEmpty()); // no wait, no change
        }
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        check(c);
    }
}

TEST_F(WizardModelChecks, CommandFileThatCannotBeWrittenOpensTheDownloadPage) {
    QFile::remove(commandFilePath());
    // The private folder it goes into is open to others.
    const QString dir = DockerSetup::commandFileDir();
    ASSERT_TRUE(QDir().mkpath(dir));
    // These flags amount to mode 0707. The owner can still write, so a missing file further down
    // means that the folder was refused, not that the write failed.
    ASSERT_TRUE(QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther |
                                               QFile::WriteOther | QFile::ExeOther));
    desktop.answers = {Desktop::Choice::first};
    const BrewFileSystem fs(QStringLiteral("/usr/local/bin/brew"));
    auto model = makeModel(std::nullopt, Lang::en, fs);
    model->installDocker();
    EXPECT_EQ(desktop.openedUrls, QList<QUrl>{DockerLocator::downloadPage()});
    // Terminal was not even asked, and no wait was begun for an installation that cannot happen.
    EXPECT_TRUE(desktop.commandFiles.isEmpty());
    EXPECT_FALSE(model->dockerBusy());
    EXPECT_FALSE(QFile::exists(commandFilePath()));
    // Removes the folder with its open permissions, so that a later test which writes the command
    // file does not meet them.
    QDir(dir).removeRecursively();
}

TEST_F(WizardModelChecks, DockerThatClosesItsOutputAndStaysEndsTheChecksAtTheTimeOut) {
    // docker info answers, closes its output and never ends: the check gives up at its time-out, so the page can
    // be retried, and Docker counts as not running.
    fakeDocker().setWedged();
    WizardModel::Timing timing = ModelTest::fastTiming();
    // Half a second for docker info keeps the test short; the 60 seconds given to waitUntil below
    // only limit how long a failure takes to show.
    timing.dockerInfo = std::chrono::milliseconds(500);
    WizardModel model(std::nullopt, Lang::en, desktop, FileSystem::standard(), timing);
    model.runChecks();
    // The fake stays for ever: the checks end only at the time-out.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !model.checking(); }, 60000)) << "the checks never ended";
    // The answer Docker gave before it hung does not count: without a finished command the state
    // is not running, and the checks do not pass.
    EXPECT_TRUE(isNotRunning(model.docker()));
    EXPECT_FALSE(model.checksPass());
}
