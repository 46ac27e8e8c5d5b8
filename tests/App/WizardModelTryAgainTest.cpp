// After a failed run: back to where the choices are made, with every choice kept and the run's traces cleared.
#include "ModelTestSupport.h"

using ModelTest::Fixture;
using Page = WizardModel::Page;

namespace {

// Fails the first time it runs in a folder (port taken at the last moment), succeeds the next time.
const QByteArray failsOnce = "if [ ! -f tried ]; then\n"
                             "  touch tried\n"
                             "  echo '==> [1/2] Starting'\n"
                             "  echo 'ERROR: Port 8470 is in use.'\n"
                             "  echo 'Fix: Pick another port.'\n"
                             "  exit 3\n"
                             "fi\n"
                             "echo '==> [2/2] Done'\n";

// Writes the installation's settings, then fails.
const QByteArray leavesAnInstallation =
    "mkdir -p deploy/docker\n"
    "printf 'ORVANTIC_SECRET_KEY=k\\nORVANTIC_PORT=9555\\nORVANTIC_GRPC_PORT=9556\\n' > deploy/docker/.env\n"
    "echo 1.4.2 > VERSION\n"
    "echo 'ERROR: The containers did not start.'\n"
    "exit 4\n";

// Reaching the finish page is not enough: the model must also be neither running nor busy, so that
// the tests read the outcome, lines and report only once its work is over.
bool finished(const WizardModel& model) {
    return model.page() == Page::finish && !model.running() && !model.busy();
}

} // namespace

// The tests share one path to a finished run: run() starts from the summary page and waits for the
// end, and failedInstall() fills in every choice first, so that a test can tell kept values from
// cleared ones.
class WizardModelTryAgain : public Fixture {
protected:
    // Runs the model's prepared configuration from the summary page to its end.
    void run(WizardModel& model) {
        model.setPage(Page::summary);
        model.next();
        // A fatal assertion here returns from run() alone, not from the calling test, so callers
        // still check the outcome or canTryAgain() themselves.
        ASSERT_TRUE(TestSupport::waitUntil([&] { return finished(model); }));
    }
    // Returns the model once its run has ended. The failure has to come from the script or the
    // folder passed in; nothing here checks that the run failed.
    std::unique_ptr<WizardModel> failedInstall(const QByteArray& script, const QString& dir) {
        auto model = makeModel(ModelTest::makePayload(path("payload"), script));
        model->setAccepted(true);
        model->editConfig([&](InstallConfig& c) {
            c.dir = dir;
            c.port = 9100;
            c.grpcPort = 9101;
            c.runners = 3;
            c.demo = false;
            c.adminEmail = QStringLiteral("ada@example.com");
            c.adminPassword = QStringLiteral("Zq9!longsecret");
        });
        // The repeated password is set on the model, not in the configuration, so comparing
        // configurations does not cover it and the test checks it separately.
        model->setConfirm(QStringLiteral("Zq9!longsecret"));
        run(*model);
        return model;
    }
};

TEST_F(WizardModelTryAgain, FailedInstallGoesBackToTheSettingsWithEverythingKeptAndRunsAgain) {
    const QString dir = path("orvantic");
    // The script leaves its marker "tried" where it runs. The folder is the same on the second
    // run, so the marker is found and only the "[2/2] Done" line is printed.
    auto model = failedInstall(failsOnce, dir);
    ASSERT_TRUE(model->outcome() && !model->outcome()->isSuccess());
    ASSERT_TRUE(model->canTryAgain());
    // A copy taken before tryAgain(), so the later comparison is with the choices as they were and
    // not with the model's current state.
    const InstallConfig chosen = model->config();

    model->tryAgain();
    ASSERT_TRUE(ModelTest::settled(*model));
    EXPECT_EQ(model->page(), Page::settings);
    EXPECT_EQ(model->config(), chosen);
    EXPECT_EQ(model->confirm(), QStringLiteral("Zq9!longsecret"));
    EXPECT_TRUE(model->accepted());
    // This script fails without writing any installation settings, so there is nothing to maintain
    // and the way back leads to the settings page.
    EXPECT_FALSE(model->existing());
    EXPECT_FALSE(model->outcome());
    EXPECT_TRUE(model->lines().isEmpty());
    EXPECT_EQ(model->linesTotal(), 0);
    EXPECT_TRUE(model->stepTitle().isEmpty());
    EXPECT_FALSE(model->stepCount());
    EXPECT_EQ(model->elapsedSeconds(), 0);
    EXPECT_FALSE(model->report());
    EXPECT_FALSE(model->reportFile());
    EXPECT_FALSE(model->logURL());
    EXPECT_FALSE(model->showDetails());
    EXPECT_FALSE(model->canTryAgain());
    EXPECT_EQ(model->title(Page::finish), QStringLiteral("Finish"));

    model->next(); // settings → admin, once the ports are probed on a worker
    ASSERT_TRUE(ModelTest::settled(*model));
    model->next(); // admin → summary
    ASSERT_EQ(model->page(), Page::summary);
    model->next(); // the run starts anew
    ASSERT_TRUE(TestSupport::waitUntil([&] { return finished(*model); }));
    ASSERT_TRUE(model->outcome());
    EXPECT_TRUE(model->outcome()->isSuccess());
    // The new run's log alone.
    ASSERT_FALSE(model->lines().isEmpty());
    EXPECT_EQ(model->lines().last(), QStringLiteral("==> [2/2] Done"));
    // Looks through all the lines, because a correct last line alone would not show that the first
    // run's output had been left in front of it.
    EXPECT_FALSE(model->lines().join(QLatin1Char('\n')).contains(QStringLiteral("ERROR")));
}

TEST_F(WizardModelTryAgain, WhereTheWizardGoesBack) {
    // A file where a folder should be: the files cannot be copied.
    TestSupport::writeFile(path("file"), "x");
    // One row for each way back. An empty dirProblem means that the folder field must show no
    // problem at all.
    const struct {
        const char* name;
        QByteArray script;
        QString dir;
        Page page;
        bool maintenance;
        std::optional<QString> dirProblem;
    } cases[] = {
        {"script failure", failsOnce, path("a"), Page::settings, false, std::nullopt},
        {"installation left behind", leavesAnInstallation, path("b"), Page::maintenance, true, std::nullopt},
        {"folder problem", failsOnce, path("file") + QStringLiteral("/orvantic"), Page::folder, false,
         QStringLiteral("Could not copy the files to ")},
    };
    // As a lambda, a fatal assertion ends only the current case and the loop goes on to the next.
    const auto check = [&](const auto& c) {
        auto model = failedInstall(c.script, c.dir);
        ASSERT_TRUE(model->canTryAgain());
        model->tryAgain();
        ASSERT_TRUE(ModelTest::settled(*model));
        EXPECT_EQ(model->page(), c.page);
        EXPECT_EQ(model->existing().has_value(), c.maintenance);
        if (c.maintenance) {
            EXPECT_EQ(model->existing()->dir, c.dir);
            EXPECT_EQ(model->config().action, Action::update);
            // The port comes from the settings the script left in the folder: failedInstall()
            // chose 9100, the script wrote 9555, and 9555 must win.
            EXPECT_EQ(model->config().port, 9555);
        }
        const std::optional<QString> problem = model->problem(Problem::Field::dir);
        // Fatal because the expected text is dereferenced below: once both sides agree, a problem
        // that is present implies an expected text.
        ASSERT_EQ(problem.has_value(), c.dirProblem.has_value());
        if (problem) {
            EXPECT_TRUE(problem->startsWith(*c.dirProblem)) << problem->toStdString();
        }
        EXPECT_FALSE(model->outcome());
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        check(c);
    }
}

TEST_F(WizardModelTryAgain, MaintenanceKeepsItsActionAndAnUninstallIsNotRepeated) {
    const QString dir = path("installed");
    ModelTest::writeInstallation(dir, 9200, 9201, QStringLiteral("CODE-1"));
    // Both scripts fail, so the run ends in failure whichever of them the action uses.
    const QString payload = ModelTest::makePayload(path("payload"), "echo 'ERROR: Repair failed.'\nexit 5\n",
                                                   "echo 'ERROR: Removal failed.'\nexit 6\n");
    const auto check = [&](const Action action) {
        auto model = makeModel(payload);
        model->enterMaintenance(*ExistingInstall::detect(dir));
        model->editConfig([action](InstallConfig& c) { c.action = action; });
        run(*model);
        ASSERT_TRUE(model->outcome() && !model->outcome()->isSuccess());
        const bool offered = action != Action::uninstall;
        EXPECT_EQ(model->canTryAgain(), offered);
        // Called even when it is not offered: for an uninstall it must change nothing, so the page
        // stays at finish and the outcome remains. For repair and update it returns to maintenance
        // and clears the outcome.
        model->tryAgain();
        ASSERT_TRUE(ModelTest::settled(*model));
        EXPECT_EQ(model->page(), offered ? Page::maintenance : Page::finish);
        EXPECT_EQ(model->config().action, action);
        EXPECT_EQ(model->outcome().has_value(), !offered);
        EXPECT_TRUE(model->existing());
    };
    for (const Action action : {Action::repair, Action::update, Action::uninstall}) {
        SCOPED_TRACE(action.rawValue().toStdString());
        check(action);
    }
}

TEST_F(WizardModelTryAgain, NotOfferedWithoutAFailedRunOrAPayload) {
    auto noPayload = makeModel(std::nullopt);
    noPayload->setPage(Page::summary);
    noPayload->next();
    // Checked without waiting: with no payload, next() is expected to reach the finish page before
    // it returns.
    ASSERT_EQ(noPayload->page(), Page::finish);
    EXPECT_FALSE(noPayload->canTryAgain());

    auto model = makeModel(ModelTest::makePayload(path("payload"), "exit 0\n"));
    model->editConfig([&](InstallConfig& c) { c.dir = path("ok"); });
    run(*model);
    ASSERT_TRUE(model->outcome() && model->outcome()->isSuccess());
    EXPECT_FALSE(model->canTryAgain());
    // After a success the call must have no effect, leaving both the page and the outcome in
    // place.
    model->tryAgain();
    ASSERT_TRUE(ModelTest::settled(*model));
    EXPECT_EQ(model->page(), Page::finish);
    EXPECT_TRUE(model->outcome());
}

TEST_F(WizardModelTryAgain, SavedReportCanBeRevealed) {
    auto model = failedInstall(failsOnce, path("r"));
    ASSERT_TRUE(model->reportFile());
    model->showReport();
    // Comparing the whole list also proves that the report was revealed exactly once and nothing
    // else was.
    EXPECT_EQ(desktop.revealed, QStringList({*model->reportFile()}));
}
