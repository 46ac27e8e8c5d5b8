// The window shell: its title, the sidebar's rows and markers, the button row, Return, and closing it.
#include "ViewTestSupport.h"
#include "Views/Theme.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLayout>

using namespace ViewTest;
using Page = WizardModel::Page;
using Marker = StepRow::Marker;

// Drives the window shell through the model or with key, mouse and close events, then reads back
// the title, sidebar markers and buttons through WizardWindow. Most tests start from a plain
// window on the welcome page, change the model, and settle so that the widgets catch up before
// they are read. A second fixture starts a long script first, to test what closing does during a
// run. The desktop object supplies scripted answers and records the questions, copies and quits
// that the tests count.
class WizardViewTest : public Window {
protected:
    void SetUp() override {
        Window::SetUp();
        openPlain();
    }
};

TEST_F(WizardViewTest, FirstPageOfAFlow) {
    EXPECT_EQ(view->windowTitle(), QStringLiteral("Orvantic Installer"));
    EXPECT_EQ(WizardWindow::pageTitle(*view)->text(), QStringLiteral("Welcome"));
    EXPECT_FALSE(shown(WizardWindow::backButton(*view)));
    EXPECT_FALSE(shown(WizardWindow::copyLogButton(*view)));
    EXPECT_EQ(WizardWindow::forwardButton(*view)->text(), QStringLiteral("Continue"));
    EXPECT_EQ(WizardWindow::sidebarTitles(*view), (QStringList{"Welcome", "Checks", "Licence", "Folder", "Settings",
                                                               "First admin", "Summary", "Installing", "Finish"}));
    const QList<Marker> markers = WizardWindow::sidebarMarkers(*view);
    EXPECT_EQ(markers.first(), Marker::current);
    EXPECT_EQ(markers.count(Marker::done), 0);
    // One current and eight to come make up all nine rows, so none can be marked failed.
    EXPECT_EQ(markers.count(Marker::toCome), 8);
}

TEST_F(WizardViewTest, MarkersFollowThePageAndAPageOutsideTheFlowCountsAsTheFirst) {
    model->setPage(Page::settings);
    settle();
    // Settings is the fifth of nine steps: rows 0 to 3 are done, row 4 is current and rows 5 to 8
    // are still to come.
    QList<Marker> expected(9, Marker::toCome);
    for (int i = 0; i < 4; ++i)
        expected[i] = Marker::done;
    expected[4] = Marker::current;
    EXPECT_EQ(WizardWindow::sidebarMarkers(*view), expected);
    EXPECT_EQ(WizardWindow::pageTitle(*view)->text(), WizardWindow::sidebarTitles(*view).at(4));
    EXPECT_TRUE(shown(WizardWindow::backButton(*view)));

    model->setPage(Page::maintenance); // not part of the fresh-install flow
    settle();
    EXPECT_EQ(WizardWindow::sidebarMarkers(*view).first(), Marker::current);
    // The four rows that were done a moment ago must be reset, not left over from the settings
    // page.
    EXPECT_EQ(WizardWindow::sidebarMarkers(*view).count(Marker::done), 0);
}

TEST_F(WizardViewTest, MaintenanceRebuildsTheSidebar) {
    model->enterMaintenance(ExistingInstall{path("inst"), QStringLiteral("1.2.0"), 8470, 8471, {}, {}});
    settle();
    // The flow shrinks from nine steps to five and its run step reads "Updating", so new titles on
    // the old rows would not be enough.
    EXPECT_EQ(WizardWindow::sidebarTitles(*view),
              (QStringList{"Maintenance", "Checks", "Summary", "Updating", "Finish"}));
    EXPECT_EQ(WizardWindow::sidebarMarkers(*view).first(), Marker::current);
}

TEST_F(WizardViewTest, ButtonRowPerPageAndOutcome) {
    const struct {
        Page page;
        std::optional<Engine::Outcome> outcome;
        bool back, copyLog, forwardEnabled;
        QString forward;
        Action action = Action::install;
        // The three failure cases differ only in their action: install and repair offer another
        // try, uninstall does not.
        bool tryAgain = false;
    } cases[] = {
        {Page::license, std::nullopt, true, false, false, "I agree"},
        {Page::summary, std::nullopt, true, false, true, "Install"},
        {Page::progress, std::nullopt, false, false, false, "Continue"},
        {Page::finish, Engine::Outcome::success(), false, false, true, "Close"},
        {Page::finish, Engine::Outcome::failed(Failure{"m", "f", "c"}), false, true, true, "Close", Action::install,
         true},
        {Page::finish, Engine::Outcome::failed(Failure{"m", "f", "c"}), false, true, true, "Close", Action::repair,
         true},
        {Page::finish, Engine::Outcome::failed(Failure{"m", "f", "c"}), false, true, true, "Close", Action::uninstall,
         false},
    };
    for (const auto& c : cases) {
        // The cases share one window, so each sets action, outcome and page anew; otherwise the
        // success of the fourth case, for example, could leak into the next.
        model->editConfig([&c](InstallConfig& config) { config.action = c.action; });
        model->setOutcome(c.outcome);
        model->setPage(c.page);
        settle();
        const std::string what = WizardWindow::pageTitle(*view)->text().toStdString();
        EXPECT_EQ(shown(WizardWindow::backButton(*view)), c.back) << what;
        EXPECT_EQ(shown(WizardWindow::copyLogButton(*view)), c.copyLog) << what;
        EXPECT_EQ(WizardWindow::forwardButton(*view)->isEnabled(), c.forwardEnabled) << what;
        EXPECT_EQ(WizardWindow::forwardButton(*view)->text(), c.forward) << what;
        EXPECT_EQ(shown(WizardWindow::tryAgainButton(*view)), c.tryAgain) << what;
    }
    // The copy button copies the log.
    model->setLines({QStringLiteral("one"), QStringLiteral("two")});
    // The last case left a failed run on the finish page, which is where this button is shown.
    // Comparing the whole list also proves that nothing was copied earlier.
    QTest::mouseClick(WizardWindow::copyLogButton(*view), Qt::LeftButton);
    EXPECT_EQ(desktop.copied, QStringList{QStringLiteral("one\ntwo")});
}

TEST_F(WizardViewTest, TryAgainSitsBeforeCloseAndGoesBackToTheSettings) {
    model->setOutcome(Engine::Outcome::failed(Failure{"Port 8470 is in use.", "", ""}));
    model->setPage(Page::finish);
    model->setReportSending(true);
    settle();
    // This pointer is used to the end of the test, so the window has to keep the same button
    // through the language switch and the page change, and only retitle, disable or hide it.
    QPushButton* again = WizardWindow::tryAgainButton(*view);
    ASSERT_TRUE(shown(again));
    EXPECT_EQ(again->text(), QStringLiteral("Try again"));
    // right() is the last column inside the button, so a strict less-than rules out any overlap.
    EXPECT_LT(again->geometry().right(), WizardWindow::forwardButton(*view)->geometry().left());
    EXPECT_FALSE(again->isEnabled()); // the report being sent still belongs to this run
    model->setReportSending(false);
    model->setLang(Lang::tr);
    settle();
    EXPECT_EQ(again->text(), QStringLiteral("Yeniden dene"));
    ASSERT_TRUE(again->isEnabled());
    QTest::mouseClick(again, Qt::LeftButton);
    // Going back may finish later than the click, so the model is waited for first and the widgets
    // are settled after it.
    ASSERT_TRUE(ModelTest::settled(*model));
    settle();
    EXPECT_EQ(model->page(), Page::settings);
    // With the outcome gone, the two buttons that belong to a failed run have to go as well.
    EXPECT_FALSE(model->outcome());
    EXPECT_FALSE(shown(again));
    EXPECT_FALSE(shown(WizardWindow::copyLogButton(*view)));
}

TEST_F(WizardViewTest, FailedRunMarksItsStepFailedAndTheFinishCurrent) {
    model->setOutcome(Engine::Outcome::failed(Failure{"m", "f", "c"}));
    model->setPage(Page::finish);
    settle();
    // On the last page every earlier row counts as passed, so only the run's row and the finish
    // row differ from done.
    QList<Marker> expected(9, Marker::done);
    expected[7] = Marker::failed; // "Installing"
    expected[8] = Marker::current;
    EXPECT_EQ(WizardWindow::sidebarMarkers(*view), expected);

    // Only the outcome changes here, not the page, so the sidebar has to redraw on that alone.
    model->setOutcome(Engine::Outcome::success());
    settle();
    expected[7] = Marker::done;
    EXPECT_EQ(WizardWindow::sidebarMarkers(*view), expected);

    // In maintenance the run's step is the fourth.
    model->enterMaintenance(ExistingInstall{path("inst"), QStringLiteral("1.2.0"), 8470, 8471, {}, {}});
    model->setOutcome(Engine::Outcome::failed(Failure{"m", "f", "c"}));
    model->setPage(Page::finish);
    settle();
    // The failed marker moves from index 7 to index 3, so it follows the run's step in the current
    // flow and not a fixed row.
    EXPECT_EQ(WizardWindow::sidebarMarkers(*view),
              (QList<Marker>{Marker::done, Marker::done, Marker::done, Marker::failed, Marker::current}));
}

TEST_F(WizardViewTest, ButtonsAndBrandKeepTheirSpacing) {
    model->setPage(Page::summary);
    settle();
    // Back and the forward button apart by the spacing of neighbouring controls.
    EXPECT_EQ(WizardWindow::forwardButton(*view)->geometry().left() -
                  WizardWindow::backButton(*view)->geometry().right() - 1,
              Theme::Space::related);
    // A failed finish page hides Back, so here the forward button's neighbour is Try again and the
    // same gap is measured against that.
    model->setOutcome(Engine::Outcome::failed(Failure{"m", "f", "c"}));
    model->setPage(Page::finish);
    settle();
    EXPECT_EQ(WizardWindow::forwardButton(*view)->geometry().left() -
                  WizardWindow::tryAgainButton(*view)->geometry().right() - 1,
              Theme::Space::related);

    // The brand row: 12 below it on top of the sidebar's spacing of 8, a margin's width.
    auto* sidebar = view->findChild<QWidget*>(QStringLiteral("sidebar"));
    ASSERT_NE(sidebar, nullptr);
    auto* column = sidebar->layout();
    // A layout item's geometry is in the coordinates of the widget that owns the layout, so it
    // compares directly with y() of the sidebar's own children.
    const QRect brand = column->itemAt(0)->geometry();
    QWidget* firstRow = nullptr;
    // The search is recursive, and a nested widget's y() counts from its own parent. The parent
    // test drops those, and the highest direct child below the brand remains.
    for (QWidget* w : sidebar->findChildren<QWidget*>())
        if (w->y() > brand.bottom() && (!firstRow || w->y() < firstRow->y()) && w->parentWidget() == sidebar)
            firstRow = w;
    ASSERT_NE(firstRow, nullptr);
    EXPECT_EQ(firstRow->y() - brand.bottom() - 1, Theme::Space::margin);
}

TEST_F(WizardViewTest, ReturnPressesForwardOnlyWhileItIsEnabled) {
    // The key goes to the window, not to the button, so the window itself has to pass it on to the
    // forward button.
    QTest::keyClick(view.get(), Qt::Key_Return);
    EXPECT_EQ(model->page(), Page::checks);
    model->setPage(Page::license);
    settle();
    QTest::keyClick(view.get(), Qt::Key_Enter); // not accepted yet: the button is disabled
    EXPECT_EQ(model->page(), Page::license);
    model->setAccepted(true);
    settle();
    QTest::keyClick(view.get(), Qt::Key_Return);
    EXPECT_EQ(model->page(), Page::folder);
}

TEST_F(WizardViewTest, LanguageSwitchRedrawsEveryText) {
    model->setPage(Page::checks);
    settle();
    // The page stays the same, so every new text below comes from the language change alone.
    model->setLang(Lang::tr);
    settle();
    EXPECT_EQ(view->windowTitle(), QStringLiteral("Orvantic Kurulum"));
    EXPECT_EQ(WizardWindow::pageTitle(*view)->text(), QStringLiteral("Ön kontroller"));
    EXPECT_EQ(WizardWindow::sidebarTitles(*view).first(), QStringLiteral("Hoş geldiniz"));
    EXPECT_EQ(WizardWindow::backButton(*view)->text(), QStringLiteral("Geri"));
    EXPECT_EQ(WizardWindow::forwardButton(*view)->text(), QStringLiteral("İleri"));
}

TEST_F(WizardViewTest, ClosingWhileIdleCloses) {
    QCloseEvent close;
    // Sending the event runs only the window's close handling and does not hide the window. A
    // QCloseEvent starts out accepted, so it stays accepted unless the window ignores it.
    QApplication::sendEvent(view.get(), &close);
    EXPECT_TRUE(close.isAccepted());
    EXPECT_TRUE(desktop.questions.isEmpty());
}

// A run whose script waits until it is interrupted.
class ClosingWhileRunning : public Window {
protected:
    void SetUp() override {
        Window::SetUp();
        open(ModelTest::makePayload(path("payload"), "echo '==> [1] Waiting'\nsleep 30\n"));
        model->editConfig([this](InstallConfig& c) { c.dir = path("inst"); });
        model->setPage(Page::summary);
        // Going on from the summary starts the run, as pressing Install does.
        model->next();
        // The step title comes from the script's first line, so seeing it proves that the script
        // is running. The 30 second sleep then keeps the run alive while the test closes the
        // window. If the wait fails, the test body is not run.
        ASSERT_TRUE(TestSupport::waitUntil([this] { return model->stepTitle() == QStringLiteral("Waiting"); }));
    }
    // Returns whether the window agreed to close. It stays shown either way, so the tests can go
    // on reading it.
    bool close() {
        QCloseEvent event;
        QApplication::sendEvent(view.get(), &event);
        return event.isAccepted();
    }
};

TEST_F(ClosingWhileRunning, KeepRunningChangesNothing) {
    // The answer must be queued before closing, because the question is asked while the close
    // event is handled. The second choice keeps the run; the first is "Stop and quit".
    desktop.answers = {Desktop::Choice::second};
    EXPECT_FALSE(close());
    ASSERT_EQ(desktop.questions.size(), 1);
    EXPECT_EQ(desktop.questions.first().message, QStringLiteral("The run is still in progress. Stop it and quit?"));
    EXPECT_EQ(desktop.questions.first().firstButton, QStringLiteral("Stop and quit"));
    // Gives a wrongly posted stop or quit the chance to show up before the checks below.
    settle();
    EXPECT_TRUE(model->running());
    EXPECT_EQ(desktop.quits, 0);
    // Ends the script, so that no run is left when the tear-down destroys the view and the model.
    model->stopRun();
    ASSERT_TRUE(TestSupport::waitUntil([this] { return !model->running(); }));
}

TEST_F(ClosingWhileRunning, StopInterruptsTheScriptAndQuitsWhenTheRunHasEnded) {
    desktop.answers = {Desktop::Choice::first};
    EXPECT_FALSE(close()); // the window stays until the run has ended
    // The refused close only starts the stop; the quit follows later, so it has to be waited for.
    ASSERT_TRUE(TestSupport::waitUntil([this] { return desktop.quits == 1; }));
    EXPECT_FALSE(model->running());
    ASSERT_TRUE(model->outcome());
    // A run that the user stopped still gets an outcome and the finish page, but never counts as a
    // success.
    EXPECT_FALSE(model->outcome()->isSuccess());
    EXPECT_EQ(model->page(), Page::finish);
    // The run's log was closed and kept, with its failure report beside it.
    ASSERT_TRUE(model->logURL());
    EXPECT_TRUE(QFileInfo::exists(*model->logURL()));
    EXPECT_TRUE(model->reportFile().has_value());
    // A second close while it stops does not ask again.
    EXPECT_TRUE(close());
    EXPECT_EQ(desktop.questions.size(), 1);
}
