// The progress page: the step line, the hint, and the live log under "Details" while a real script runs.
#include "Views/ProgressPage.h"

#include "ViewTestSupport.h"
#include "Views/BusyBar.h"
#include "Views/Disclosure.h"
#include "Views/LogView.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QToolButton>

using namespace ViewTest;
using Page = WizardModel::Page;

// Drives the page mostly through the model's setters, and once with a real script. The helpers
// look their widget up on each call and need the progress page to be the current one; step() reads
// the label without checking that it was found.
class ProgressPageTest : public Window {
protected:
    Disclosure* details() const { return page()->findChild<Disclosure*>(QStringLiteral("details")); }
    LogView* log() const { return page()->findChild<LogView*>(QStringLiteral("log")); }
    QString step() const { return page()->findChild<QLabel*>(QStringLiteral("step"))->text(); }
    QLabel* label(const char* name) const { return page()->findChild<QLabel*>(QString::fromLatin1(name)); }
    BusyBar* bar() const { return page()->findChild<BusyBar*>(QStringLiteral("progressBar")); }
};

TEST_F(ProgressPageTest, StartsWithoutAStepAndFollowsTheStepTitle) {
    struct Case {
        Lang lang;
        QString starting;
        QString hint;
        QString details;
    };
    const QList<Case> cases = {
        {Lang::en, QStringLiteral("Starting…"),
         QStringLiteral("Pulling the image can take a few minutes the first time. Keep this window open."),
         QStringLiteral("Details")},
        {Lang::tr, QStringLiteral("Başlıyor…"),
         QStringLiteral("Görüntünün indirilmesi ilk kurulumda birkaç dakika sürebilir. Pencereyi kapatmayın."),
         QStringLiteral("Ayrıntılar")},
    };
    openPlain();
    model->setPage(Page::progress);
    for (const Case& c : cases) {
        model->setLang(c.lang);
        // An empty title brings the starting text back. The second case needs this, since the
        // first one left "Pulling images" in the model.
        model->setStepTitle(QString());
        settle();
        EXPECT_EQ(step(), c.starting);
        EXPECT_EQ(page()->findChild<QLabel*>(QStringLiteral("hint"))->text(), c.hint);
        EXPECT_EQ(header(details())->text(), c.details);
        EXPECT_FALSE(details()->isExpanded());
        EXPECT_FALSE(shown(log()));
        // A title from the run is shown as it is, so it reads the same in both languages.
        model->setStepTitle(QStringLiteral("Pulling images"));
        settle();
        EXPECT_EQ(step(), QStringLiteral("Pulling images"));
    }
}

// The fraction counts finished steps, so it is (current - 1) / total: step 3 of 7 gives 2/7, step
// 12 of 100 gives 0.11, and the last step 6 of 6 still gives 5/6, because it is running. The
// second case without a count comes after counted ones and checks that the count goes away again.
TEST_F(ProgressPageTest, CountedStepsShowWhereTheRunIsAndFillTheBarByTheStepsDone) {
    using Count = LogParser::StepCount;
    openPlain();
    model->setPage(Page::progress);
    const struct {
        Lang lang;
        std::optional<Count> count;
        QString shown; // empty: no count shown
        std::optional<double> fraction;
    } cases[] = {
        {Lang::en, std::nullopt, QString(), std::nullopt},
        {Lang::en, Count{1, 7}, QStringLiteral("Step 1 of 7"), 0.0},
        {Lang::en, Count{3, 7}, QStringLiteral("Step 3 of 7"), 2.0 / 7},
        {Lang::tr, Count{3, 7}, QStringLiteral("Adım 3/7"), 2.0 / 7},
        {Lang::tr, Count{6, 6}, QStringLiteral("Adım 6/6"), 5.0 / 6},
        {Lang::tr, std::nullopt, QString(), std::nullopt},
        {Lang::en, Count{12, 100}, QStringLiteral("Step 12 of 100"), 0.11},
    };
    for (const auto& c : cases) {
        // Names the case in each failure message below; for a case without a count the name is
        // empty.
        SCOPED_TRACE(c.shown.toStdString());
        model->setLang(c.lang);
        model->setStepTitle(QStringLiteral("Pulling images"));
        model->setStepCount(c.count);
        settle();
        EXPECT_EQ(step(), QStringLiteral("Pulling images"));
        EXPECT_EQ(shown(label("stepCount")), !c.shown.isEmpty());
        if (!c.shown.isEmpty()) {
            EXPECT_EQ(label("stepCount")->text(), c.shown);
        }
        // Without a count the bar sweeps (no fraction); with one it stands at the steps done.
        ASSERT_TRUE(shown(bar()));
        // Both must have a value or both must lack one, which makes it valid to read the bar's
        // fraction below whenever the case has one.
        EXPECT_EQ(bar()->fraction().has_value(), c.fraction.has_value());
        if (c.fraction) {
            EXPECT_NEAR(*bar()->fraction(), *c.fraction, 1e-9);
        }
    }
}

// Seconds are padded to two digits, minutes are not, and there are no hours: 5 gives 0:05, 754 =
// 12 * 60 + 34 gives 12:34, and 4500 gives 75:00.
TEST_F(ProgressPageTest, HintRowShowsTheElapsedTimeInMinutesAndSeconds) {
    openPlain();
    model->setPage(Page::progress);
    const struct {
        Lang lang;
        int seconds;
        QString shown;
    } cases[] = {
        {Lang::en, 0, QStringLiteral("Time elapsed: 0:00")},     {Lang::en, 5, QStringLiteral("Time elapsed: 0:05")},
        {Lang::en, 59, QStringLiteral("Time elapsed: 0:59")},    {Lang::en, 60, QStringLiteral("Time elapsed: 1:00")},
        {Lang::tr, 95, QStringLiteral("Geçen süre: 1:35")},      {Lang::tr, 754, QStringLiteral("Geçen süre: 12:34")},
        {Lang::en, 4500, QStringLiteral("Time elapsed: 75:00")},
    };
    for (const auto& c : cases) {
        model->setLang(c.lang);
        model->setElapsedSeconds(c.seconds);
        settle();
        EXPECT_EQ(label("elapsed")->text(), c.shown) << c.seconds;
        EXPECT_TRUE(shown(label("elapsed")));
    }
    // It sits on the hint's line, at its end.
    const QLabel* hint = label("hint");
    const QLabel* elapsed = label("elapsed");
    // Both positions are converted to page coordinates, so they can be compared whichever parent
    // the labels have. Equal tops put them on one line, and the right edge of the time must meet
    // the right edge of the page.
    EXPECT_EQ(elapsed->mapTo(page(), QPoint()).y(), hint->mapTo(page(), QPoint()).y());
    EXPECT_EQ(elapsed->mapTo(page(), QPoint(elapsed->width(), 0)).x(), page()->width());
}

TEST_F(ProgressPageTest, DetailsFollowTheModelBothWays) {
    openPlain();
    model->setPage(Page::progress);
    settle();
    QStringList lines;
    for (int i = 1; i <= 300; ++i)
        lines << QStringLiteral("line %1").arg(i);
    // Set while the details are still closed, so the log has to be filled and scrolled without
    // having been seen.
    model->setLines(lines);
    settle();
    QTest::mouseClick(header(details()), Qt::LeftButton);
    settle();
    EXPECT_TRUE(model->showDetails());
    EXPECT_TRUE(shown(log()));
    EXPECT_EQ(WizardWindow::logText(*log()), lines.join(QLatin1Char('\n')));
    // Opened after the lines came, it shows the end.
    const QScrollBar* bar = log()->textView()->verticalScrollBar();
    // Without this check the next one would prove nothing: in a log too short to scroll, value and
    // maximum are both 0.
    EXPECT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), bar->maximum());
    // The way back: the model closes what the click on the header opened.
    model->setShowDetails(false);
    settle();
    EXPECT_FALSE(details()->isExpanded());
    EXPECT_FALSE(shown(log()));
}

// A script that prints more lines than the page keeps, with blank lines and a step, then waits to be stopped.
TEST_F(ProgressPageTest, FollowsTheEndOfALongRun) {
    // The numbered lines alone must exceed WizardModel::maxLines for the line count below to hold.
    // The sleep keeps the run going, and the wizard on this page, until stopRun().
    open(ModelTest::makePayload(path("payload"), "for i in $(seq 1 6000); do echo \"line $i\"; done\n"
                                                 "echo '==> [2/4] Pulling images'\necho\necho 'last'\n"
                                                 "sleep 30\n"));
    model->editConfig([this](InstallConfig& c) { c.dir = path("inst"); });
    model->setPage(Page::summary);
    // Going forward from the summary starts the script, with the folder set above as its target.
    model->next();
    ASSERT_EQ(model->page(), Page::progress);
    QTest::mouseClick(header(details()), Qt::LeftButton);
    // Before the first line arrives the index is -1, for which value() returns an empty string, so
    // the wait simply goes on.
    ASSERT_TRUE(TestSupport::waitUntil(
        [this] { return model->lines().value(model->lines().size() - 1) == QStringLiteral("last"); }));
    // A flood is taken in slices over a few turns of the event loop; then the view shows exactly the model's lines.
    ASSERT_TRUE(TestSupport::waitUntil([this] { return log()->caughtUp(); }));
    settle();

    EXPECT_EQ(step(), QStringLiteral("Pulling images"));
    EXPECT_EQ(label("stepCount")->text(), QStringLiteral("Step 2 of 4"));
    // Step 2 of 4 has one step done: 1/4. That number is exact in binary, so no tolerance is
    // needed.
    EXPECT_EQ(bar()->fraction(), std::optional<double>(0.25));
    EXPECT_EQ(log()->lineCount(), WizardModel::maxLines);
    const QStringList shownLines = WizardWindow::logText(*log()).split(QLatin1Char('\n'));
    EXPECT_EQ(shownLines, model->lines());
    EXPECT_EQ(shownLines.value(shownLines.size() - 2), QString()); // the blank line is kept
    // From here on this name hides the bar() helper, so the progress bar has to be read before
    // this line.
    const QScrollBar* bar = log()->textView()->verticalScrollBar();
    EXPECT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), bar->maximum());

    // Ends the sleeping script, and the wait lets the run finish before the window and its model
    // are torn down.
    model->stopRun();
    ASSERT_TRUE(TestSupport::waitUntil([this] { return model->page() == Page::finish; }));
}
