// The widgets the pages share: Field, PortField, CheckRow, LogView, and the symbols.
#include "ViewTestSupport.h"
#include "Views/CheckRow.h"
#include "Views/Disclosure.h"
#include "Views/Field.h"
#include "Views/LogView.h"
#include "Views/PortField.h"
#include "Views/Spinner.h"
#include "Views/Symbols.h"

#include <QAbstractTextDocumentLayout>
#include <QAccessible>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextLayout>
#include <QToolButton>

using namespace ViewTest;

// One field is measured without a problem, with one, and after std::nullopt. The height has to
// grow and then return to exactly the first value, so a hidden problem line may add nothing to the
// size hint.
TEST(FieldTest, ProblemLineComesAndGoes) {
    auto* edit = new QLineEdit;
    Field field(edit);
    field.setLabel(QStringLiteral("Web port"));
    field.setHelp(QStringLiteral("The address you open."));
    field.resize(500, 100);
    field.show();
    settle();
    QLabel* help = fieldLine(&field, "help");
    QLabel* problem = fieldLine(&field, "problem");
    ASSERT_NE(help, nullptr);
    ASSERT_NE(problem, nullptr);
    // Read while no problem is set. The later checks compare against this value instead of a pixel
    // count, so they hold under any font or style.
    const int twoRows = field.sizeHint().height();
    EXPECT_FALSE(shown(problem));
    EXPECT_EQ(fieldContent(&field), edit);
    // The test sets no accessible name on the edit itself, so this one can only come from the
    // field's label.
    EXPECT_EQ(edit->accessibleName(), QStringLiteral("Web port"));

    field.setProblem(QStringLiteral("Port must be between 1 and 65535."));
    settle();
    EXPECT_TRUE(shown(problem));
    EXPECT_EQ(problem->text(), QStringLiteral("Port must be between 1 and 65535."));
    EXPECT_GT(field.sizeHint().height(), twoRows);
    // Help and problem start under the control, not under the label.
    EXPECT_EQ(help->mapTo(&field, QPoint()).x(), Field::indent);
    EXPECT_EQ(problem->mapTo(&field, QPoint()).x(), Field::indent);

    field.setProblem(std::nullopt);
    settle();
    EXPECT_FALSE(shown(problem));
    EXPECT_EQ(field.sizeHint().height(), twoRows);
}

// One PortField goes through all the cases, so each row also checks the change from the row before
// it, such as from "free" back to "checking".
TEST(PortFieldTest, DotShowsWhatItIsGivenInTheGivenLanguage) {
    PortField field;
    // Not known yet (as it starts), in use, free, not known again (another port is being looked at), free; then the
    // same tooltips in the other language.
    const struct {
        // Three states in one value: nullopt is not known, true is in use, false is free.
        std::optional<bool> busy;
        Lang lang;
        QString toolTip;
    } cases[] = {
        {std::nullopt, Lang::en, QStringLiteral("checking")},
        {true, Lang::en, QStringLiteral("in use")},
        {false, Lang::en, QStringLiteral("free")},
        {std::nullopt, Lang::en, QStringLiteral("checking")},
        {false, Lang::en, QStringLiteral("free")},
        {false, Lang::tr, QStringLiteral("boş")},
        {true, Lang::tr, QStringLiteral("kullanımda")},
        {std::nullopt, Lang::tr, QStringLiteral("denetleniyor")},
    };
    field.setValue(8470);
    QLabel* dot = field.findChild<QLabel*>(QStringLiteral("dot"));
    ASSERT_NE(dot, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.toolTip.toStdString());
        field.setBusy(c.busy, c.lang);
        EXPECT_EQ(field.shownBusy(), c.busy);
        EXPECT_EQ(dot->toolTip(), c.toolTip);
        EXPECT_EQ(dot->text(), QStringLiteral("●"));
        // This asks whether the optional holds a value, not whether the port is busy. A free port
        // (false) therefore takes this branch too, and only nullopt goes to the else.
        if (c.busy) {
            EXPECT_EQ(dot->foregroundRole(), QPalette::WindowText);
            const QColor shownColour = dot->palette().color(QPalette::WindowText);
            // Comparing two channels leaves the exact shade open. In use, red > green is true and
            // must equal true; when free it is false and must equal false.
            EXPECT_EQ(shownColour.red() > shownColour.green(), *c.busy); // red when in use, green when free
        } else {
            EXPECT_EQ(dot->foregroundRole(), QPalette::PlaceholderText); // the secondary colour
        }
    }
}

TEST(PortFieldTest, PlainDigitsInEveryLocaleAndTypedNumbersReachTheBinding) {
    for (const QLocale& locale :
         {QLocale(QLocale::German), QLocale(QLocale::Turkish), QLocale(QLocale::English), QLocale(QLocale::Hindi)}) {
        // Set before the field is constructed, because a widget picks up the default locale when
        // it is created.
        QLocale::setDefault(locale);
        PortField field;
        field.setValue(65000);
        EXPECT_EQ(field.edit()->text(), QStringLiteral("65000")) << locale.name().toStdString();
    }
    // The default locale belongs to the whole process. Without this line the field below, and
    // later tests in the same run, would work under Hindi, the last locale of the loop.
    QLocale::setDefault(QLocale::c());

    PortField field;
    field.setValue(8470);
    field.show();
    // The spy is attached after setValue(8470), so it counts only what the typing causes.
    QSignalSpy edited(&field, &PortField::edited);
    // With the old number selected, the first digit replaces 8470 instead of being added to it.
    field.edit()->selectAll();
    QTest::keyClicks(field.edit(), QStringLiteral("9x1,0"));
    EXPECT_EQ(field.edit()->text(), QStringLiteral("910")); // only digits get in
    // The text goes 9, 91, 910, one signal for each accepted digit; the x and the comma give none.
    // ASSERT stops the test here on a wrong count, so last() is not called on an empty list.
    ASSERT_EQ(edited.size(), 3);
    EXPECT_EQ(edited.last().first().toInt(), 910);
}

TEST(CheckRowTest, StatesDetailAndSpinner) {
    CheckRow row;
    row.resize(300, 200);
    row.show();
    QLabel* title = row.findChild<QLabel*>(QStringLiteral("title"));
    QLabel* detail = row.findChild<QLabel*>(QStringLiteral("detail"));
    ASSERT_NE(title, nullptr);
    ASSERT_NE(detail, nullptr);
    const struct {
        CheckRow::State state;
        QString symbol;
    } cases[] = {{CheckRow::State::ok, "checkmark.circle.fill"},
                 {CheckRow::State::warn, "exclamationmark.triangle.fill"},
                 {CheckRow::State::fail, "xmark.circle.fill"},
                 {CheckRow::State::busy, ""}};
    for (const auto& c : cases) {
        row.set(c.state, QStringLiteral("Docker Desktop"), QString());
        settle();
        EXPECT_EQ(CheckRow::symbolFor(c.state), c.symbol);
        // The spinner has to exist in every state, not only when busy; outside busy it is merely
        // hidden.
        auto* spinner = row.findChild<Spinner*>();
        ASSERT_NE(spinner, nullptr);
        EXPECT_EQ(shown(spinner), c.state == CheckRow::State::busy);
        EXPECT_FALSE(shown(detail)); // an empty detail shows the title alone
    }
    // The title starts at the same place whatever the state, so the rows stay aligned.
    const int busyX = title->x();
    // busyX was read right after the loop, so it is the busy position only because busy is the
    // last case. Keep it last when adding states.
    row.set(CheckRow::State::ok, QStringLiteral("Docker Desktop"), QString());
    settle();
    EXPECT_EQ(title->x(), busyX);

    const QString longDetail =
        QStringLiteral("Installed but not running. The button below starts it and waits until it "
                       "is ready; or start it yourself and press Retry when the whale icon "
                       "settles.");
    row.set(CheckRow::State::fail, QStringLiteral("Docker Desktop"), longDetail);
    settle();
    EXPECT_TRUE(shown(detail));
    EXPECT_EQ(detail->text(), longDetail);
    EXPECT_LE(detail->width(), 300);
    // More than two text heights inside a row 300 wide means the detail took several lines.
    EXPECT_GT(detail->height(), 2 * detail->fontMetrics().height()); // wrapped, not cut
}

// GoogleTest builds a new fixture for each test, so every test starts with its own empty log,
// already shown and laid out. The fixed size matters: 400 is what long lines must wrap to, and 120
// is low enough for sixty lines to overflow.
class LogViewTest : public testing::Test {
protected:
    void SetUp() override {
        log.resize(400, 120);
        log.show();
        settle();
    }
    QScrollBar* bar() const { return log.textView()->verticalScrollBar(); }
    LogView log;
};

TEST_F(LogViewTest, LongLinesWrapInsideTheWidthWithoutASidewaysScrollBar) {
    const QString command = QStringLiteral("$ /bin/bash /Users/ada/orvantic/install.sh --port 8470 --grpc-port 8471 "
                                           "--runners 2 --ui-lang en --with-demo --compose-project orvantic-test");
    const QString word = QString(120, QLatin1Char('x')); // no place to break but anywhere
    log.setLines({QStringLiteral("==> [1] Checks"), command, word});
    settle();
    QPlainTextEdit* text = log.textView();
    EXPECT_FALSE(text->horizontalScrollBar()->isVisible());
    // A scroll bar can be hidden while the content is still too wide. A maximum of 0 shows that
    // there is nothing to scroll to sideways.
    EXPECT_EQ(text->horizontalScrollBar()->maximum(), 0);
    EXPECT_EQ(log.lineCount(), 3); // still three lines of the log
    // Blocks 1 and 2 are the command and the unbroken word. A block is one line of the log, and
    // wrapping only adds layout lines inside it, which is why lineCount() above stays at 3.
    for (int i : {1, 2}) {
        const QTextBlock block = text->document()->findBlockByNumber(i);
        ASSERT_TRUE(block.isValid());
        EXPECT_GT(block.layout()->lineCount(), 1) << i;
        // Every part of the line fits the view's width.
        for (int l = 0; l < block.layout()->lineCount(); ++l)
            EXPECT_LE(block.layout()->lineAt(l).naturalTextWidth(), text->viewport()->width()) << i;
    }
    // Joining with single newlines gives back the input, so wrapping has put no line breaks into
    // the text.
    EXPECT_EQ(WizardWindow::logText(log),
              QStringList({QStringLiteral("==> [1] Checks"), command, word}).join(QLatin1Char('\n')));
}

TEST_F(LogViewTest, BlankLinesKeepTheirHeightAndTextCanBeCopied) {
    log.setLines({QStringLiteral("==> [1] Checks"), QString(), QStringLiteral("    done")});
    settle();
    EXPECT_EQ(log.lineCount(), 3);
    QTextDocument* doc = log.textView()->document();
    const auto height = [doc](int block) {
        return doc->documentLayout()->blockBoundingRect(doc->findBlockByNumber(block)).height();
    };
    // Block 1 is the blank line and block 0 a short line that fits without wrapping, so equal
    // heights mean the blank one has not collapsed.
    EXPECT_EQ(height(1), height(0));
    EXPECT_TRUE(log.textView()->textInteractionFlags() & Qt::TextSelectableByMouse);
    // copy() takes only the selection, so everything is selected first. The blank line shows up in
    // the result as two newlines in a row, and the indent before "done" is kept.
    log.textView()->selectAll();
    log.textView()->copy();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("==> [1] Checks\n\n    done"));
}

TEST_F(LogViewTest, FollowsTheEndAsLinesArriveEvenAfterTheUserScrolledUp) {
    QStringList lines;
    qint64 total = 0;
    for (int i = 0; i < 60; ++i) {
        lines << QStringLiteral("line %1").arg(i);
        // The second argument is a running count of lines, raised by one with each new line; here
        // it matches the length of the list.
        log.setLines(lines, ++total);
        settle();
        EXPECT_EQ(bar()->value(), bar()->maximum()) << i;
    }
    // While the lines still fit, value and maximum are both 0 and the check in the loop holds
    // trivially. This proves that the log did overflow, so the following was really put to the
    // test.
    EXPECT_GT(bar()->maximum(), 0);
    bar()->setValue(0); // the user scrolls up
    lines << QStringLiteral("line 60");
    log.setLines(lines, ++total);
    settle();
    EXPECT_EQ(bar()->value(), bar()->maximum());
    EXPECT_EQ(log.lineCount(), 61);
    // A change of text without a change of count does not scroll.
    bar()->setValue(0);
    lines.last() = QStringLiteral("line 60, again");
    // The count stays at 61 and only the last line's text differs. The new text has to appear, yet
    // the position the user chose stays.
    log.setLines(lines, total);
    settle();
    EXPECT_EQ(bar()->value(), 0);
    EXPECT_TRUE(WizardWindow::logText(log).endsWith(QStringLiteral("line 60, again")));
}

TEST_F(LogViewTest, KeepsTheNewestLinesWhenTheListIsCapped) {
    // The model keeps the newest lines only; the view appends what is new and drops what fell off.
    log.setMaximumLines(3);
    QStringList lines = {"a", "b", "c"};
    log.setLines(lines, 3);
    lines = {"c", "d", "e"};
    // The count goes from 3 to 5, so two lines are new: d and e are appended, a and b fall off,
    // and c is in both lists and must not appear twice.
    log.setLines(lines, 5);
    EXPECT_EQ(WizardWindow::logText(log), QStringLiteral("c\nd\ne"));
    log.setLines({}, 0); // a new run starts empty
    EXPECT_EQ(log.lineCount(), 0);
    EXPECT_TRUE(WizardWindow::logText(log).isEmpty());
}

TEST(SymbolsTest, EveryNameDrawsAndUnknownNamesDrawNothing) {
    // Counts the pixels that are more than half opaque, so faint smoothed edges are left out. A
    // null pixmap gives an image of height 0 and counts as 0, just like a fully transparent one.
    const auto inked = [](const QString& name) {
        const QImage image = Symbols::pixmap(name, 24, Qt::black).toImage();
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += qAlpha(image.pixel(x, y)) > 128;
        return n;
    };
    // The names come from Symbols itself, so a newly added symbol is checked without a change
    // here.
    for (const QString& name : Symbols::names()) {
        const int n = inked(name);
        EXPECT_GT(n, 24) << name.toStdString();
        EXPECT_LT(n, 24 * 24) << name.toStdString(); // a shape, not a filled square
    }
    EXPECT_EQ(inked(QStringLiteral("no.such.symbol")), 0);
}

TEST(DisclosureTest, HeaderDescribesItsStateInTheLanguageOfItsTitle) {
    Disclosure group(new QLabel(QStringLiteral("content")));
    const struct {
        Lang lang;
        const char* title;
        QString collapsed;
        QString expanded;
    } cases[] = {
        {Lang::en, "Details", QStringLiteral("collapsed"), QStringLiteral("expanded")},
        {Lang::tr, "Ayrıntılar", QStringLiteral("daraltılmış"), QStringLiteral("genişletilmiş")},
    };
    group.show();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        group.setExpanded(false);
        // On the second pass the group is already collapsed and only the title and language
        // change, so the Turkish description has to come from this call.
        group.setTitle(QString::fromUtf8(c.title), c.lang);
        EXPECT_EQ(header(&group)->text(), QString::fromUtf8(c.title));
        // The click below toggles the group, so it opens only because the group is collapsed at
        // this point.
        EXPECT_EQ(header(&group)->accessibleDescription(), c.collapsed);
        // The user opens it: the description follows, as it does when a view's sync closes it again.
        QTest::mouseClick(header(&group), Qt::LeftButton);
        EXPECT_TRUE(group.isExpanded());
        EXPECT_EQ(header(&group)->accessibleDescription(), c.expanded);
        // Reads the description again through the accessibility interface, the way assistive tools
        // get it, and not just from the widget's property.
        EXPECT_EQ(QAccessible::queryAccessibleInterface(header(&group))->text(QAccessible::Description), c.expanded);
        group.setExpanded(false);
        EXPECT_EQ(header(&group)->accessibleDescription(), c.collapsed);
    }
}
