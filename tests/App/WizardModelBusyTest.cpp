// Files the model reads on a worker (the chosen folder's installation, the failed run's report): while a read
// hangs, as on a network volume that no longer answers, the window's event loop runs on, the model says it is busy
// and the forward button does nothing; once the read answers, the result is the one it always was.
#include "Gates.h"
#include "ModelTestSupport.h"

#include <QTimer>

using ModelTest::Fixture;
using Page = WizardModel::Page;

namespace {

// While a reader waits at the gate, a timer started on the main thread fires.
bool eventLoopRunsWhileBlocked(const GatedFileSystem& fs) {
    bool fired = false;
    QTimer::singleShot(0, [&fired] { fired = true; });
    return TestSupport::waitUntil([&] { return fired && fs.readerWaiting(); }, 3000);
}

} // namespace

class WizardModelBusy : public Fixture {};

TEST_F(WizardModelBusy, FolderIsLookedAtOffTheMainThread) {
    const struct {
        const char* name;
        bool installed;
        Page page;
    } cases[] = {{"empty folder", false, Page::settings}, {"folder with an installation", true, Page::folder}};
    const auto check = [&](const auto& c) {
        const QString dir = path(QString::fromLatin1(c.name).replace(QLatin1Char(' '), QLatin1Char('-')));
        if (c.installed)
            ModelTest::writeInstallation(dir, 8470, 8471, QString(), QString(), QStringLiteral("1.2.3"));
        GatedFileSystem fs;
        auto model = makeModel(std::nullopt, Lang::en, fs);
        model->editConfig([&](InstallConfig& cfg) { cfg.dir = dir; });
        model->setPage(Page::folder); // the page looks at the folder once, on a worker too

        model->next();
        EXPECT_TRUE(eventLoopRunsWhileBlocked(fs));
        EXPECT_TRUE(model->busy());
        EXPECT_FALSE(model->canGoNext());
        EXPECT_FALSE(model->canGoBack());
        model->next(); // a second press while busy
        EXPECT_EQ(model->page(), Page::folder);
        EXPECT_TRUE(model->problems().isEmpty());

        fs.open();
        ASSERT_TRUE(ModelTest::settled(*model));
        // The page's look and the one press; the press while busy read nothing.
        EXPECT_TRUE(TestSupport::waitUntil([&] { return fs.reads() >= 2; }));
        EXPECT_EQ(fs.reads(), 2);
        EXPECT_EQ(model->page(), c.page);
        EXPECT_EQ(model->problem(Problem::Field::existing),
                  c.installed ? std::optional<QString>(QStringLiteral(
                                    "Orvantic 1.2.3 is already installed in this folder. Switch to maintenance to "
                                    "update, repair or uninstall it."))
                              : std::nullopt);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        check(c);
    }
}

TEST_F(WizardModelBusy, FailureReportIsBuiltOffTheMainThread) {
    GatedFileSystem fs;
    auto model = makeModel(ModelTest::makePayload(path("payload"), "echo 'ERROR: The containers did not start.'\n"
                                                                   "exit 4\n"),
                           Lang::en, fs);
    model->editConfig([&](InstallConfig& c) {
        c.dir = path("install");
        std::tie(c.port, c.grpcPort) = TestSupport::freePorts();
    });
    model->setPage(Page::summary);
    model->next();

    ASSERT_TRUE(TestSupport::waitUntil([&] { return model->page() == Page::finish; }, 30000));
    EXPECT_TRUE(eventLoopRunsWhileBlocked(fs));
    EXPECT_TRUE(model->busy());
    EXPECT_FALSE(model->report());
    EXPECT_FALSE(model->canTryAgain());
    model->next(); // Close while the report is being written
    EXPECT_EQ(desktop.quits, 0);

    fs.open();
    ASSERT_TRUE(ModelTest::settled(*model));
    ASSERT_TRUE(model->report());
    ASSERT_TRUE(model->reportFile());
    EXPECT_TRUE(QFile::exists(*model->reportFile()));
    EXPECT_TRUE(model->canTryAgain());
    model->next();
    EXPECT_EQ(desktop.quits, 1);
}
