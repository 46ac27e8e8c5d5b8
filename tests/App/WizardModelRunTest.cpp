// The install run, its end, the finish page's actions and the failure report.
#include "Engine/ScriptRunner.h"
#include "HttpTestServer.h"
#include "Installation/InstallInfo.h"
#include "ModelTestSupport.h"
#include "ProcessGroup.h"

#include <QCoreApplication>
#include <QTest>
#include <QUrlQuery>

using ModelTest::Fixture;
using Page = WizardModel::Page;

namespace {

// Writes an installation's settings and install info, with two step headings.
const QByteArray installingScript = "echo '==> [1/2] Preparing'\n"
                                    "mkdir -p deploy/docker\n"
                                    "printf 'ORVANTIC_SECRET_KEY=k3y\\nORVANTIC_PORT=9555\\n"
                                    "ORVANTIC_SETUP_CODE=ABCD-EFGH-JKMN\\n' > deploy/docker/.env\n"
                                    "echo '==> [2/2] Starting'\n"
                                    "printf 'Open http://localhost:9555\\nSetup code: ABCD-EFGH-JKMN\\n\\n' "
                                    "> orvantic-install-info.txt\n"
                                    "echo 'all done'\n";

// Fails with an error, a fix and a code, after printing the password and the setup code.
const QByteArray failingScript = "echo '==> [1/3] Checking ports'\n"
                                 "mkdir -p deploy/docker\n"
                                 "echo 'ORVANTIC_SETUP_CODE=setup-7f3k9q' > deploy/docker/.env\n"
                                 "echo \"raw $ORVANTIC_ADMIN_PASSWORD\"\n"
                                 "echo 'the code is setup-7f3k9q'\n"
                                 "echo 'ERROR: Port 8470 is busy'\n"
                                 "echo 'Fix: stop the other program'\n"
                                 "echo 'see OV-1.2.3-L7'\n"
                                 "exit 3\n";

// The finish page alone does not tell that everything has ended, so a test waits until the model
// is neither running nor busy before it reads results. It is polled, so it must not change the
// model.
bool finished(const WizardModel& model) {
    return model.page() == Page::finish && !model.running() && !model.busy();
}

// A report endpoint on the loopback address, where the model sends its reports while this object lives.
class ReportServer : public HttpTestServer {
public:
    // The default answer carries the id "R-42", which the tests look for in the result text. The
    // address goes into an environment variable of the whole process, so one server can be in use
    // at a time.
    explicit ReportServer(Response response = {200, R"({"id":"R-42"})"}) : HttpTestServer(std::move(response)) {
        qputenv("ORVANTIC_REPORT_URL", url().toEncoded());
    }
    // Puts the closed address back, so that a model made later does not send to a port nobody
    // serves any more.
    ~ReportServer() override { qputenv("ORVANTIC_REPORT_URL", TestSupport::closedReportUrl); }
};

} // namespace

class WizardModelRun : public Fixture {
protected:
    // A model on the summary page for a run into dir.
    std::unique_ptr<WizardModel> summaryModel(const QString& payload, const QString& dir, Lang lang = Lang::en,
                                              const WizardModel::Timing& timing = ModelTest::fastTiming()) {
        // Made directly rather than with makeModel, so that a test can pass its own timing.
        auto model = std::make_unique<WizardModel>(payload, lang, desktop, FileSystem::standard(), timing);
        model->editConfig([&](InstallConfig& c) { c.dir = dir; });
        // Jumping to the summary page skips the validation that the folder, settings and admin
        // pages do on the way, so a test has to set values that the run can use.
        model->setPage(Page::summary);
        return model;
    }
};

TEST_F(WizardModelRun, SuccessfulRunsFinishWithWhatTheInstallationSays) {
    // The script writes the same .env in every run, yet the setup code is expected after an
    // install without an admin alone. After an uninstall the folder is not remembered and the port
    // is the config's default, 8470, although the folder's .env said 9555.
    const struct {
        const char* name;
        Action action;
        QString adminEmail;
        bool preinstalled; // the folder holds the scripts before the run
        QString setupCode;
        bool remembered;
        int port;
        bool installInfo;
    } cases[] = {
        {"install without admin", Action::install, QString(), false, QStringLiteral("ABCD-EFGH-JKMN"), true, 9555,
         true},
        {"install with admin", Action::install, QStringLiteral("ada@example.com"), false, QString(), true, 9555, true},
        {"update", Action::update, QString(), true, QString(), true, 9555, true},
        {"repair", Action::repair, QString(), true, QString(), true, 9555, true},
        {"uninstall", Action::uninstall, QString(), true, QString(), false, 8470, false},
    };
    const QString payload = ModelTest::makePayload(path("payload"), installingScript);
    int n = 0;
    const auto check = [&](const auto& c) {
        // The counter gives each row a folder of its own, install-1 to install-5, so no run finds
        // the files of the one before.
        const QString dir = path(QStringLiteral("install-%1").arg(++n));
        if (c.preinstalled) {
            // Update, repair and uninstall work on an installation that exists, so its folder
            // needs the script and the settings before the run.
            ModelTest::makePayload(dir, installingScript);
            ModelTest::writeInstallation(dir, 9555, 8471, QStringLiteral("ABCD-EFGH-JKMN"));
        }
        // Another folder is remembered first, so both outcomes are visible changes: an install
        // replaces it with dir, and an uninstall leaves nothing.
        LastInstall::set(path("elsewhere"));
        auto model = summaryModel(payload, dir);
        model->editConfig([&](InstallConfig& cfg) {
            cfg.action = c.action;
            cfg.adminEmail = c.adminEmail;
            // A password goes with an e-mail address here; without an address it would be dropped
            // when the run starts.
            cfg.adminPassword = c.adminEmail.isEmpty() ? QString() : QStringLiteral("long enough");
        });
        model->next();
        // Read right after next(), without a wait: the page, the running state and the log's path
        // have to be set within the call.
        EXPECT_EQ(model->page(), Page::progress);
        EXPECT_TRUE(model->running());
        ASSERT_TRUE(model->logURL());
        EXPECT_EQ(QFileInfo(*model->logURL()).absolutePath(), Platform::logDir());

        ASSERT_TRUE(TestSupport::waitUntil([&] { return finished(*model); }));
        // The outcome is optional, so its presence is asserted before it is read.
        ASSERT_TRUE(model->outcome());
        EXPECT_TRUE(model->outcome()->isSuccess()) << model->outcome()->failure.message.toStdString();
        EXPECT_EQ(model->title(Page::finish), QStringLiteral("Finish"));
        EXPECT_EQ(model->setupCode(), c.setupCode);
        EXPECT_EQ(LastInstall::get(), c.remembered ? std::optional<QString>(dir) : std::nullopt);
        EXPECT_EQ(model->config().port, c.port);
        EXPECT_EQ(model->orvanticURL(), QStringLiteral("http://localhost:%1").arg(c.port));
        // The script ends the file with an empty line. The expected text has none, so the end is
        // trimmed.
        EXPECT_EQ(model->installInfo(), c.installInfo ? QStringLiteral("Open http://localhost:9555\nSetup code: "
                                                                       "ABCD-EFGH-JKMN")
                                                      : QString());
        EXPECT_FALSE(model->report());
        EXPECT_FALSE(model->showDetails());
        // The output of an uninstall is not checked; for the others the last heading and the last
        // line come from the script.
        if (c.action != Action::uninstall) {
            EXPECT_EQ(model->stepTitle(), QStringLiteral("Starting")); // the lines after it carry no step
            EXPECT_EQ(model->lines().last(), QStringLiteral("all done"));
        }
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        check(c);
    }
}

TEST_F(WizardModelRun, StepsCountedByTheScriptAndTheTimeSoFar) {
    // Each heading waits for its gate file in the installation folder, so the test sees every step in turn.
    const QString dir = path("steps");
    // The headings cover the forms a script may print: number and total, neither, a number without
    // a total, and both again. The first three wait at a gate; the fourth is checked after the
    // end.
    const QString payload = ModelTest::makePayload(path("payload"), "echo '==> [1/3] One'\n"
                                                                    "until [ -e gate1 ]; do sleep 0.05; done\n"
                                                                    "echo '==> Unnumbered'\n"
                                                                    "until [ -e gate2 ]; do sleep 0.05; done\n"
                                                                    "echo '==> [3] Numbered, no total'\n"
                                                                    "until [ -e gate3 ]; do sleep 0.05; done\n"
                                                                    "echo '==> [3/3] Three'\n");
    auto model = summaryModel(payload, dir);
    // Before a run there is no count, and the clock stands at zero.
    EXPECT_FALSE(model->stepCount());
    EXPECT_EQ(model->elapsedSeconds(), 0);
    model->next();
    const struct {
        QString title;
        std::optional<LogParser::StepCount> count;
        const char* gate;
    } steps[] = {
        {QStringLiteral("One"), LogParser::StepCount{1, 3}, "gate1"},
        // A heading without a total leaves the count unknown, whatever the one before said.
        {QStringLiteral("Unnumbered"), std::nullopt, "gate2"},
        {QStringLiteral("Numbered, no total"), std::nullopt, "gate3"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.title.toStdString());
        ASSERT_TRUE(TestSupport::waitUntil([&] { return model->stepTitle() == step.title; }));
        // Read as soon as the title has arrived, so title and count have to change together for a
        // heading.
        EXPECT_EQ(model->stepCount(), step.count);
        // The clock counts the seconds while the script waits.
        if (step.count) {
            // Done in the first step alone, the one with a count, so the test waits for a full
            // second once and not at each gate.
            ASSERT_TRUE(TestSupport::waitUntil([&] { return model->elapsedSeconds() >= 1; }));
        }
        TestSupport::writeFile(dir + QLatin1Char('/') + QString::fromLatin1(step.gate), "");
    }
    ASSERT_TRUE(TestSupport::waitUntil([&] { return finished(*model); }));
    EXPECT_EQ(model->stepTitle(), QStringLiteral("Three"));
    EXPECT_EQ(model->stepCount(), (LogParser::StepCount{3, 3}));

    // A run that has ended keeps its time and no longer counts.
    const int kept = model->elapsedSeconds();
    // The first step was held until the clock showed a second, so the kept time cannot be less.
    EXPECT_GE(kept, 1);
    // A little more than a second: a clock that still ran would have moved on by one.
    QTest::qWait(1100);
    EXPECT_EQ(model->elapsedSeconds(), kept);
}

TEST_F(WizardModelRun, PasswordWithoutAnEmailIsNotPassedOn) {
    // The brackets print the variable as the script sees it, so a password that got through would
    // show up in the log.
    const QString payload = ModelTest::makePayload(path("payload"), "echo \"pw=[$ORVANTIC_ADMIN_PASSWORD]\"\n");
    auto model = summaryModel(payload, path("pw"));
    model->editConfig([](InstallConfig& c) { c.adminPassword = QStringLiteral("typed by mistake"); });
    model->next();
    // The password is gone from the config as soon as next() returns, before the script has had
    // time to print.
    EXPECT_EQ(model->config().adminPassword, QString());
    ASSERT_TRUE(TestSupport::waitUntil([&] { return finished(*model); }));
    EXPECT_FALSE(model->lines().join(QLatin1Char('\n')).contains(QStringLiteral("typed by mistake")));
}

TEST_F(WizardModelRun, FailedRunSavesARedactedReportNextToTheLog) {
    const QString payload = ModelTest::makePayload(path("payload"), failingScript);
    auto model = summaryModel(payload, path("failing"));
    // The e-mail address is needed: without it the password would not reach the script, and there
    // would be nothing to redact in what the script echoes.
    model->editConfig([](InstallConfig& c) {
        c.adminEmail = QStringLiteral("ada@example.com");
        c.adminPassword = QStringLiteral("Zq9!longsecret");
    });
    model->next();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return finished(*model); }));

    ASSERT_TRUE(model->outcome());
    // Each part comes from the output: the message from the ERROR line, the advice from the Fix
    // line and the code from the line after them. The exit status 3 does not show up in it.
    EXPECT_EQ(model->outcome()->failure,
              (Failure{QStringLiteral("Port 8470 is busy"), QStringLiteral("stop the other program"),
                       QStringLiteral("OV-1.2.3-L7")}));
    EXPECT_EQ(model->title(Page::finish), QStringLiteral("Result"));
    EXPECT_TRUE(model->showDetails());
    EXPECT_EQ(model->stepTitle(), QStringLiteral("Checking ports"));
    // A failed run is not remembered, so the next start does not open maintenance for it.
    EXPECT_EQ(LastInstall::get(), std::nullopt);

    ASSERT_TRUE(model->report());
    const Report::Fields& report = *model->report();
    EXPECT_EQ(report.code, QStringLiteral("OV-1.2.3-L7"));
    EXPECT_EQ(report.version, QStringLiteral("1.4.2"));
    EXPECT_EQ(report.step, QStringLiteral("Checking ports"));
    // Redaction must leave the useful lines in place, above all the error itself.
    EXPECT_TRUE(report.logTail.contains(QStringLiteral("ERROR: Port 8470 is busy")));
    // The two secrets have different sources: the password is in the config, while the setup code
    // is in the .env that the script wrote during the run.
    for (const QString& secret : {QStringLiteral("Zq9!longsecret"), QStringLiteral("setup-7f3k9q")}) {
        SCOPED_TRACE(secret.toStdString());
        EXPECT_FALSE(report.logTail.contains(secret)) << secret.toStdString();
        EXPECT_FALSE(model->reportJSON().contains(secret)) << secret.toStdString();
    }
    ASSERT_TRUE(model->reportFile());
    EXPECT_EQ(QFileInfo(*model->reportFile()).absolutePath(), Platform::logDir());
    EXPECT_EQ(QFileInfo(*model->reportFile()).absolutePath(), QFileInfo(*model->logURL()).absolutePath());
    // The saved file is the report without an e-mail address, as none has been entered when it is
    // written.
    EXPECT_EQ(TestSupport::readFile(*model->reportFile()), Report::json(report, QString()).toUtf8());
    EXPECT_EQ(model->reportEmail(), QString());
    // Failing saves the report but sends nothing; that takes a call of sendReport().
    EXPECT_FALSE(model->reportResult());
    EXPECT_FALSE(model->reportSent());
}

// Stop ends the script and what it started: a background child, which ignores SIGINT as a non-interactive shell's
// children do, is ended a stop step later (a short one here), and once the run has ended no process of the script's
// group is left.
TEST_F(WizardModelRun, StopLeavesNoProcessOfTheScriptsGroup) {
    const QString groupFile = path("group");
    // The script writes its own process id, which is then used as the id of its group, so the
    // runner has to start it as the leader of one. The sleep of 300 seconds outlasts the wait
    // below, so a child that was missed is still there to be found.
    const QString payload = ModelTest::makePayload(
        path("payload"), "echo $$ > '" + groupFile.toUtf8() + "'\nsleep 300 &\necho '==> [1/1] Waiting'\nwait\n");
    WizardModel::Timing timing = ModelTest::fastTiming();
    timing.stopStep = std::chrono::milliseconds(300);
    auto model = summaryModel(payload, path("stopped"), Lang::en, timing);
    model->next();
    // The heading is printed after the id is written and the child is started, so once it has
    // arrived both are there.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return model->stepTitle() == QStringLiteral("Waiting"); }));
    const pid_t group = ProcessGroup::readId(groupFile);
    // Checked before anything is killed by this id: to the system's kill call, 0 stands for the
    // caller's own group and -1 for every process it may signal.
    ASSERT_GT(group, 1);
    model->stopRun();
    // Kept and asserted later. An ASSERT here would leave the test at once when the run hangs, and
    // the script's processes would stay behind.
    const bool ended = TestSupport::waitUntil([&] { return finished(*model); }, 30000);
    // Listed before killAll, which would otherwise empty the group and hide what the stop had
    // missed.
    const QList<pid_t> left = ProcessGroup::members(group);
    ProcessGroup::killAll(group);
    ASSERT_TRUE(ended);
    EXPECT_TRUE(left.isEmpty()) << left.size() << " processes of the script's group are left";
    ASSERT_TRUE(model->outcome());
    // Shells report a death by signal as 128 plus its number, and SIGINT is 2.
    EXPECT_EQ(model->outcome()->failure.message, QStringLiteral("The install script stopped with status 130."));
}

// The failure report is built from the end of the output that the runner keeps, never from the whole output: a
// terminal title sequence opened at the start of a long output and never closed, and a bell long after it, neither
// make the report walk back over the whole output nor swallow the output's end.
TEST_F(WizardModelRun, ReportIsBuiltFromTheEndOfTheOutput) {
    // Each filler line is 50 bytes, so 60,000 of them make 3,000,000 bytes between the opened
    // title sequence and the bell. The numbers run from 0, so the last line is 59999.
    const QString payload =
        ModelTest::makePayload(path("payload"), "printf '\\033]0;never ended title\\n'\n"
                                                "awk 'BEGIN { for (i = 0; i < 60000; i++) printf \"filler %05d "
                                                "abcdefghijklmnopqrstuvwxyz0123456789\\n\", i }'\n"
                                                "printf 'bell\\a\\n'\n"
                                                "echo 'ERROR: boom'\necho 'Fix: retry'\nexit 1\n");
    auto model = summaryModel(payload, path("long"));
    model->next();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return finished(*model); }, 30000));
    ASSERT_TRUE(model->outcome());
    EXPECT_EQ(model->outcome()->failure, (Failure{QStringLiteral("boom"), QStringLiteral("retry"), QString()}));

    const QString kept = model->engine()->runner().tail();
    // The limit is in bytes, so the text is measured as UTF-8 and not by its characters.
    EXPECT_LE(kept.toUtf8().size(), ScriptRunner::tailBytes);
    // The start of the output has been pushed out, the opened sequence with it, so the bell has
    // nothing to close in what is left.
    EXPECT_FALSE(kept.contains(QStringLiteral("never ended title")));
    ASSERT_TRUE(model->report());
    const QString logTail = model->report()->logTail;
    EXPECT_LE(logTail.toUtf8().size(), Report::maxTail);
    // The last filler line and the word before the bell have to be there side by side, which shows
    // that nothing in front of the bell was taken for a title.
    EXPECT_TRUE(logTail.contains(QStringLiteral("filler 59999 abcdefghijklmnopqrstuvwxyz0123456789\nbell")))
        << logTail.right(300).toStdString();
    EXPECT_TRUE(logTail.endsWith(QStringLiteral("ERROR: boom\nFix: retry")));
}

TEST_F(WizardModelRun, MissingPayloadFailsAtOnce) {
    const struct {
        Lang lang;
        Failure failure;
    } cases[] = {
        {Lang::en,
         {QStringLiteral("The installation files are missing from the app."),
          QStringLiteral("Download Orvantic.dmg again."), QString()}},
        {Lang::tr,
         {QStringLiteral("Uygulamanın içinde kurulum dosyaları yok."),
          QStringLiteral("Orvantic.dmg dosyasını yeniden indirin."), QString()}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lang.rawValue().toStdString());
        auto model = makeModel(std::nullopt, c.lang);
        // Version and licence are read from the payload, so without one both are empty.
        EXPECT_EQ(model->version(), QString());
        EXPECT_EQ(model->license(), QString());
        model->setPage(Page::summary);
        model->next();
        // Nothing is waited for: the failure is found within next(), which goes from the summary
        // straight to the finish page.
        EXPECT_EQ(model->page(), Page::finish);
        EXPECT_FALSE(model->running());
        EXPECT_EQ(model->outcome(), std::optional<Engine::Outcome>(Engine::Outcome::failed(c.failure)));
        // No engine was made and no script ran, so there is no output that a report could carry.
        EXPECT_FALSE(model->report());
        EXPECT_FALSE(model->engine());
    }
}

TEST_F(WizardModelRun, LogKeepsTheNewestLinesInOrder) {
    const QString payload = ModelTest::makePayload(path("payload"), "seq -f 'line %g' 1 6000\n");
    auto model = summaryModel(payload, path("chatty"));
    model->next();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return finished(*model); }));
    const QStringList& lines = model->lines();
    ASSERT_EQ(lines.size(), WizardModel::maxLines);
    for (int i = 0; i < lines.size(); ++i)
        ASSERT_EQ(lines.at(i), QStringLiteral("line %1").arg(1001 + i)) << i;
    // The total also counts lines that were dropped, and it may be higher than the script's 6000,
    // as other lines can come before them.
    EXPECT_GE(model->linesTotal(), 6000);

    model->copyLog();
    ASSERT_EQ(desktop.copied.size(), 1);
    // What is copied is the kept lines, not the whole output, with no line break at the end.
    EXPECT_EQ(desktop.copied.first(), lines.join(QLatin1Char('\n')));
}

TEST_F(WizardModelRun, DestroyedModelIsNotReachedByItsRun) {
    const QString marker = path("ended");
    // Forty ticks with a short pause each keep the script going well after the model is gone. The
    // marker is made last, so its presence tells that the script ran to its end.
    const QString payload = ModelTest::makePayload(
        path("payload"),
        QStringLiteral("for i in $(seq 1 40); do echo \"==> [$i/40] tick\"; sleep 0.01; done\ntouch '%1'\n")
            .arg(marker)
            .toUtf8());
    auto model = summaryModel(payload, path("orphan"));
    model->next();
    // Once the script runs (a model that goes while the files are copied ends the copy, and the run with it).
    ASSERT_TRUE(TestSupport::waitUntil([&] { return model->lines().join('\n').contains(QStringLiteral("tick")); }));
    // This hold has to be taken before the model is reset, or the engine could go together with
    // it.
    std::shared_ptr<Engine> engine = model->engine(); // the run goes on without its model
    model.reset();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return QFile::exists(marker); }));
    // The last tick came after the model was gone, so the engine went on collecting output without
    // it.
    EXPECT_TRUE(engine->runner().tail().contains(QStringLiteral("[40/40] tick")));
    // The last hold on the run: its runner reports the end before it goes, and what that posts reaches no model.
    EXPECT_EQ(engine.use_count(), 1);
    engine.reset();
    QCoreApplication::processEvents();
}

TEST_F(WizardModelRun, SendingTheReportUploadsItOnce) {
    // An upload counts as sent when the status is 200 and the id is a string. A good id with
    // status 500 fails, and so does the number 42 as an id.
    const struct {
        int status;
        QByteArray answer;
        std::optional<QString> id;
    } cases[] = {
        {200, R"({"id":"R-42"})", QStringLiteral("R-42")},
        {500, R"({"id":"R-42"})", std::nullopt},
        {200, R"({"id":42})", std::nullopt},
    };
    const auto check = [&](const auto& c) {
        // Made before the report is sent, and anew for each row, so that the bodies counted below
        // belong to this row.
        ReportServer server({c.status, c.answer});
        auto model = makeModel(std::nullopt, Lang::tr);
        model->sendReport(); // nothing to send yet
        EXPECT_FALSE(model->reportSending());

        Report::Fields report;
        report.code = QStringLiteral("OV-1.2.3-L7");
        report.message = QStringLiteral("Port busy");
        // Report and file are put in by hand, in the state a failed run leaves, so no script has
        // to run for the upload.
        model->setReport(report);
        model->setReportFile(path("orvantic-install-report.json"));
        model->setReportEmail(QStringLiteral("ada@example.com"));

        model->sendReport();
        EXPECT_TRUE(model->reportSending());
        model->setReportEmail(QStringLiteral("changed@example.com")); // the text was taken at the call
        model->sendReport();                                          // one is running: nothing
        ASSERT_TRUE(TestSupport::waitUntil([&] { return !model->reportSending(); }));

        // Three calls, one upload: the first had no report, and the last came while the second was
        // still sending.
        ASSERT_EQ(server.bodies().size(), 1);
        EXPECT_EQ(server.bodies().first(), Report::json(report, QStringLiteral("ada@example.com")).toUtf8());
        EXPECT_EQ(model->reportSent(), c.id.has_value());
        // The text depends on the id, or on its absence, on the language and on the path of the
        // saved file.
        EXPECT_EQ(model->reportResult(),
                  std::optional<QString>(Report::resultText(c.id, Lang::tr, path("orvantic-install-report.json"))));
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        check(c);
    }
}

TEST_F(WizardModelRun, FailedRunReportCanBeSent) {
    ReportServer server;
    auto model = summaryModel(ModelTest::makePayload(path("payload"), failingScript), path("failing"));
    model->next();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return finished(*model); }));
    ASSERT_TRUE(model->reportFile());
    model->sendReport();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !model->reportSending(); }));
    EXPECT_TRUE(model->reportSent());
    // Comparing with a list of one also shows that there was a single upload. No e-mail address
    // was entered, and the body is the very text that reportJSON() gives.
    EXPECT_EQ(server.bodies(), QList<QByteArray>{model->reportJSON().toUtf8()});
    EXPECT_EQ(model->reportResult(),
              std::optional<QString>(Report::resultText(QStringLiteral("R-42"), Lang::en, *model->reportFile())));
}

TEST_F(WizardModelRun, MailToSupportCarriesTheCodeInItsSubject) {
    // The code stands at the end of the subject. Without one, after a success or with no outcome
    // at all, the subject keeps its trailing space.
    const struct {
        Lang lang;
        std::optional<Engine::Outcome> outcome;
        QString subject;
    } cases[] = {
        {Lang::en, Engine::Outcome::failed({QStringLiteral("m"), QString(), QStringLiteral("OV-1.2.3-L7")}),
         QStringLiteral("Orvantic macOS installer OV-1.2.3-L7")},
        {Lang::en, Engine::Outcome::success(), QStringLiteral("Orvantic macOS installer ")},
        {Lang::en, std::nullopt, QStringLiteral("Orvantic macOS installer ")},
        {Lang::tr, Engine::Outcome::failed({QStringLiteral("m"), QString(), QStringLiteral("OV-2.0-L12")}),
         QStringLiteral("Orvantic macOS kurulum OV-2.0-L12")},
        {Lang::tr, Engine::Outcome::success(), QStringLiteral("Orvantic macOS kurulum ")},
    };
    const auto check = [&](const auto& c) {
        // Declared before the model, which works with it by reference: locals are destroyed in
        // reverse order, so the desktop outlives the model.
        FakeDesktop mail;
        WizardModel model(std::nullopt, c.lang, mail, FileSystem::standard(), ModelTest::fastTiming());
        model.setOutcome(c.outcome);
        model.mailSupport();
        ASSERT_EQ(mail.openedUrls.size(), 1);
        const QUrl& url = mail.openedUrls.first();
        EXPECT_EQ(url.scheme(), QStringLiteral("mailto"));
        EXPECT_EQ(url.path(), Report::supportEmail(c.lang));
        EXPECT_EQ(model.supportEmail(), Report::supportEmail(c.lang));
        const QUrlQuery query(url);
        // The subject is the one thing handed over; no text or log is put into the mail.
        EXPECT_EQ(query.queryItems(QUrl::FullyDecoded).size(), 1);
        // Decoded before comparing, as the spaces in the subject are escaped in the address.
        EXPECT_EQ(query.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded), c.subject);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.subject.toStdString());
        check(c);
    }
}

TEST_F(WizardModelRun, ChoosingAFolderKeepsTheChoiceOrNothing) {
    // An empty choice stands for a panel closed without choosing a folder.
    const struct {
        Lang lang;
        std::optional<QString> chosen;
        QString title;
    } cases[] = {
        {Lang::en, QStringLiteral("/Volumes/Data/load"), QStringLiteral("Choose")},
        {Lang::tr, std::nullopt, QStringLiteral("Seç")},
    };
    const auto check = [&](const auto& c) {
        FakeDesktop panel;
        panel.folders = {c.chosen};
        WizardModel model(std::nullopt, c.lang, panel, FileSystem::standard(), ModelTest::fastTiming());
        const QString before = model.config().dir;
        model.chooseFolder();
        ASSERT_EQ(panel.folderRequests.size(), 1);
        // The panel starts in the home folder, not in the installation folder that the config
        // names.
        EXPECT_EQ(panel.folderRequests.first().startFolder, TestSupport::home());
        EXPECT_EQ(panel.folderRequests.first().confirmTitle, c.title);
        // With a choice the folder is replaced by it; without one it stays what it was before the
        // call.
        EXPECT_EQ(model.config().dir, c.chosen.value_or(before));
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        check(c);
    }
}

TEST_F(WizardModelRun, FinishPageActionsReachTheDesktop) {
    auto model = makeModel(std::nullopt);
    model->showLog(); // no log yet: nothing
    EXPECT_TRUE(desktop.revealed.isEmpty());

    // Folder, info text and log path are set by hand, as a finished run would leave them, so the
    // actions can be tried without one.
    model->editConfig([&](InstallConfig& c) { c.dir = path("done"); });
    model->setInstallInfo(QStringLiteral("Open http://localhost:8470"));
    model->setLogURL(path("install-1.log"));
    model->copyInstallInfo();
    model->showInstallInfo();
    model->showLog();
    EXPECT_EQ(desktop.copied, QStringList{QStringLiteral("Open http://localhost:8470")});
    // The info file's path is worked out from the folder in the config, while the log's is the one
    // that was set. The order follows the two calls.
    EXPECT_EQ(desktop.revealed, (QStringList{InstallInfo::path(path("done")), path("install-1.log")}));
}
