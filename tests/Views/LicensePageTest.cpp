// The licence page: the half in the wizard's language, its inline styling, links, the accept checkbox.
#include "Views/LicensePage.h"

#include "Licence/Eula.h"
#include "ViewTestSupport.h"

#include <QCheckBox>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>

using namespace ViewTest;
using Page = WizardModel::Page;

namespace {

// The styled text written out line by line: a styled run as [flags|text], flags b (bold), i (italic), c (monospaced)
// and a:<address> (a link); unstyled text as it is.
QString dump(const QTextDocument& document) {
    // A document has at least one block, so an empty one gives an empty string. An empty block
    // adds an empty line, which is how blank lines and trailing breaks stay visible in the
    // expected strings.
    QStringList lines;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        QString line;
        // Qt splits a block into fragments wherever the character format changes, so "Title " in
        // bold followed by "one" in bold italic reads as two runs: [b|Title ][bi|one].
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat f = fragment.charFormat();
            QString flags;
            if (f.fontWeight() > QFont::Normal)
                flags += QLatin1Char('b');
            if (f.fontItalic())
                flags += QLatin1Char('i');
            if (f.fontFixedPitch())
                flags += QLatin1Char('c');
            if (f.isAnchor())
                flags += QStringLiteral("a:") + f.anchorHref();
            line += flags.isEmpty() ? fragment.text()
                                    : QLatin1Char('[') + flags + QLatin1Char('|') + fragment.text() + QLatin1Char(']');
        }
        lines << line;
    }
    return lines.join(QLatin1Char('\n'));
}

// A fragment has no blocks to walk, so it is put into a temporary document and read by the
// overload above. The result is a plain string, so nothing points into that document afterwards.
QString dump(const QTextDocumentFragment& fragment) {
    QTextDocument document;
    QTextCursor(&document).insertFragment(fragment);
    return dump(document);
}

} // namespace

TEST(LicenseMarkdown, EachPieceInItsFormatAndEveryLineABlock) {
    // What each input reads as is InlineMarkdownTest's; here the pieces become the text view's formats.
    const struct {
        const char* name;
        const char* half;
        // The expected dump, one line per block. In the line break case "\r\n" counts as a single
        // break, and the final "\n" leaves an empty last block: "one", "", "  two  spaces" and ""
        // make four lines.
        const char* shown;
    } cases[] = {
        {"every style", "a **b** *c* `d` [e](https://f.example)", "a [b|b] [i|c] [c|d] [a:https://f.example|e]"},
        {"styles together", "# Title *one*\n[**x**](https://y.example)",
         "[b|Title ][bi|one]\n[ba:https://y.example|x]"},
        {"line breaks and spaces", "one\r\n\n  two  spaces\n", "one\n\n  two  spaces\n"},
        {"markup is text", "<b>x</b> &amp; <a href=\"https://e.example\">y</a>",
         "<b>x</b> &amp; <a href=\"https://e.example\">y</a>"},
        // Malformed: the whole half as plain text, headings as the "**" lines they became.
        {"malformed", "# Title\n**open and *fine*", "**Title**\n**open and *fine*"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(dump(LicensePage::markdown(QString::fromUtf8(c.half))), QString::fromUtf8(c.shown)) << c.name;
}

TEST(BundledLicence, OneLinePerParagraphOrListItem) {
    // The page keeps every line break, so the payload's licence holds each paragraph and each list item on a line of
    // its own: no line continues the one before it.
    const QString licence =
        QString::fromUtf8(TestSupport::readFile(QStringLiteral(ORVANTIC_PAYLOAD_DIR "/LICENSE.md")));
    ASSERT_FALSE(licence.isEmpty());
    for (const Lang lang : {Lang::tr, Lang::en}) {
        const QStringList lines = Eula::text(licence, lang).split(QLatin1Char('\n'));
        // With only a handful of lines the loop below would have next to nothing to check, so a
        // half that was cut short must fail here.
        ASSERT_GT(lines.size(), 5) << int(lang);
        for (qsizetype i = 0; i < lines.size(); ++i) {
            EXPECT_FALSE(lines[i].startsWith(QLatin1Char(' '))) << lines[i].toStdString();
            if (i > 0) {
                // A filled line is accepted after an empty line, before which nothing can
                // continue, or when it starts a numbered item. "2. Term" directly below "1. Term"
                // passes, while plain words directly below a sentence fail.
                EXPECT_TRUE(lines[i].isEmpty() || lines[i - 1].isEmpty() ||
                            QRegularExpression(QStringLiteral("^\\d+\\. ")).match(lines[i]).hasMatch())
                    << lines[i].toStdString();
            }
        }
    }
}

// Opens the wizard on a licence given by the test. The widget pointers belong to the current
// window, so they are valid only until the next openLicence(), which looks them up again.
class LicensePageTest : public Window {
protected:
    // May be called several times in one test. It returns nothing because the ASSERT macros need a
    // void function; the widgets are handed over in the fields below.
    void openLicence(const QByteArray& licence, Lang lang) {
        // The old window goes before the model it shows, so no view outlives its model when a test
        // opens the next licence.
        view.reset();
        model.reset();
        const QString payload = ModelTest::makePayload(path(QStringLiteral("payload")), "exit 0\n");
        // Written before open(), so the file is in place whenever the page comes to read it.
        TestSupport::writeFile(payload + QStringLiteral("/LICENSE.md"), licence);
        open(payload, lang);
        model->setPage(Page::license);
        settle();
        text = page()->findChild<QTextBrowser*>(QStringLiteral("licenceText"));
        accept = page()->findChild<QCheckBox*>(QStringLiteral("accept"));
        ASSERT_TRUE(shown(text));
        ASSERT_TRUE(shown(accept));
    }

    QTextBrowser* text = nullptr;
    QCheckBox* accept = nullptr;
};

// The Turkish half comes first, the English one second. Only a line of exactly three dashes, with
// spaces or tabs around it allowed, separates them: "----" and "--- x" stay text, and both
// languages then show the whole. An empty second half falls back to the first.
TEST_F(LicensePageTest, ShowsTheHalfOfTheWizardLanguage) {
    const struct {
        const char* name;
        const char* licence;
        const char* tr;
        const char* en;
    } cases[] = {
        {"two halves", "# Lisans\nMetin **kalın**\n---\n# Licence\nText **bold**\n", "[b|Lisans]\nMetin [b|kalın]",
         "[b|Licence]\nText [b|bold]"},
        {"no separator", "Only\n----\n--- x", "Only\n----\n--- x", "Only\n----\n--- x"},
        {"spaced separator", "tr\n \t---\t \nen", "tr", "en"},
        {"nothing after the separator", "tr text\n---\n\n", "tr text", "tr text"},
    };
    const QString acceptTr = QStringLiteral("Lisans sözleşmesini okudum ve kabul ediyorum.");
    const QString acceptEn = QStringLiteral("I have read and accept the licence agreement.");
    for (const auto& c : cases) {
        openLicence(c.licence, Lang::tr);
        EXPECT_EQ(dump(*text->document()), QString::fromUtf8(c.tr)) << c.name;
        EXPECT_EQ(accept->text(), acceptTr);
        // The language changes while the page is open, and the same two widgets must take the new
        // texts.
        model->setLang(Lang::en);
        settle();
        EXPECT_EQ(dump(*text->document()), QString::fromUtf8(c.en)) << c.name;
        EXPECT_EQ(accept->text(), acceptEn);
    }
}

TEST_F(LicensePageTest, CheckboxAcceptsTheLicence) {
    openLicence("tr\n---\nen\n", Lang::en);
    EXPECT_FALSE(accept->isChecked());
    EXPECT_FALSE(WizardWindow::forwardButton(*view)->isEnabled());
    EXPECT_EQ(WizardWindow::forwardButton(*view)->text(), QStringLiteral("I agree"));

    QTest::mouseClick(accept, Qt::LeftButton);
    EXPECT_TRUE(model->accepted());
    EXPECT_TRUE(WizardWindow::forwardButton(*view)->isEnabled());

    accept->setFocus();
    QTest::keyClick(accept, Qt::Key_Space);
    EXPECT_FALSE(model->accepted());
    EXPECT_FALSE(WizardWindow::forwardButton(*view)->isEnabled());

    // The other direction: a change made in the model must reach the box. It also leaves the
    // licence accepted, without which the forward step at the end could not work.
    model->setAccepted(true);
    settle();
    EXPECT_TRUE(accept->isChecked());

    // Return goes forward also while the licence text has the focus.
    text->setFocus();
    QTest::keyClick(text, Qt::Key_Return);
    settle();
    EXPECT_EQ(model->page(), Page::folder);
}

TEST_F(LicensePageTest, LinksOpenOnlyThroughTheModel) {
    const struct {
        const char* href;
        bool opened;
    } cases[] = {{"https://orvantic.example/terms", true}, {"javascript:alert(1)", false}};
    for (const auto& c : cases) {
        openLicence("tr\n---\nRead [the terms](" + QByteArray(c.href) + ") first.\n", Lang::en);
        // Kept to show that a click leaves the document as it was, also when the link is refused.
        const QString before = text->toPlainText();
        QTextCursor at(text->document());
        // Positions count shown characters, not Markdown. "Read " takes five, so position 6 lies
        // just after the "t" of "the terms", inside the link. The rectangle found there is in
        // viewport coordinates, hence the click on the viewport.
        at.setPosition(QStringLiteral("Read t").size());
        const QPoint point = text->cursorRect(at).center();
        QTest::mouseClick(text->viewport(), Qt::LeftButton, Qt::NoModifier, point);
        settle();
        const QList<QUrl> expected = c.opened ? QList<QUrl>{QUrl(QString::fromUtf8(c.href))} : QList<QUrl>{};
        EXPECT_EQ(desktop.openedUrls, expected) << c.href;
        // A text browser left to follow links by itself would load the address as its own source.
        EXPECT_TRUE(text->source().isEmpty());
        EXPECT_EQ(text->toPlainText(), before);
        // Emptied so that the next case compares only the addresses opened by its own click.
        desktop.openedUrls.clear();
    }
}

TEST_F(LicensePageTest, LongLicenceScrollsAboveTheCheckboxAndCanBeSelected) {
    QByteArray licence = "tr\n---\n";
    for (int i = 0; i < 200; ++i)
        licence += "Line " + QByteArray::number(i) + " of the licence.\n";
    openLicence(licence, Lang::en);

    EXPECT_GT(text->verticalScrollBar()->maximum(), 0);
    // Measures the lower edge of the box in page coordinates: the long text must scroll rather
    // than push the box out of the page.
    EXPECT_LE(accept->mapTo(page(), QPoint(0, accept->height())).y(), page()->height());

    text->setFocus();
    QTest::keyClick(text, Qt::Key_A, Qt::ControlModifier);
    // Qt separates the blocks of a selection with U+2029, whereas toPlainText() uses "\n", so one
    // is turned into the other before comparing.
    EXPECT_EQ(text->textCursor().selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\n')),
              text->toPlainText());
    EXPECT_TRUE(text->toPlainText().startsWith(QStringLiteral("Line 0 of the licence.\nLine 1")));
}
