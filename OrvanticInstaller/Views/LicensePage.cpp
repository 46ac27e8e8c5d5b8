#include "LicensePage.h"

#include "Bind.h"
#include "Licence/Eula.h"
#include "Licence/InlineMarkdown.h"
#include "Theme.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

namespace {

constexpr qreal cornerRadius = 6.0;
constexpr int inset = Theme::Space::group;

// How a piece of the licence looks in the text view.
QTextCharFormat charFormat(const InlineMarkdown::Style& f, const QColor& link) {
    QTextCharFormat c;
    if (f.code) {
        const QFont mono = Theme::mono(Theme::Text::body);
        c.setFontFamilies(mono.families());
        c.setFontStyleHint(QFont::Monospace);
        c.setFontFixedPitch(true);
    }
    if (f.strong)
        c.setFontWeight(QFont::Bold);
    if (f.emphasis)
        c.setFontItalic(true);
    if (!f.href.isEmpty()) {
        c.setAnchor(true);
        c.setAnchorHref(f.href);
        // As every link of the wizard: underlined, in the link colour.
        c.setFontUnderline(true);
        c.setForeground(link);
    }
    return c;
}

// The licence's box: the text background inside a thin rounded outline, the text view in it.
class Outline : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override { Theme::paintTextBox(this, cornerRadius); }
};

} // namespace

QTextDocumentFragment LicensePage::markdown(const QString& half, const QColor& link) {
    // The text is built through a cursor from plain strings and formats, never from markup, so nothing the licence
    // says can turn into markup of the text view.
    const InlineMarkdown::Text text = InlineMarkdown::read(half);
    QTextDocument document;
    QTextCursor cursor(&document);
    for (qsizetype i = 0; i < text.lines.size(); ++i) {
        if (i > 0)
            cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
        for (const InlineMarkdown::Piece& piece : text.lines[i])
            cursor.insertText(piece.text, charFormat(piece.style, link));
    }
    return QTextDocumentFragment(&document);
}

LicensePage::LicensePage(WizardModel& model, QWidget* parent)
    : PageView(model, parent), text_(new QTextBrowser), accept_(new QCheckBox) {
    auto* box = new Outline;
    box->setObjectName(QStringLiteral("licenceBox"));
    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(1, 1, 1, 1);
    boxLayout->addWidget(text_);

    text_->setObjectName(QStringLiteral("licenceText"));
    // A click on a link goes to the model, which decides what may be opened; the view itself opens nothing.
    text_->setOpenLinks(false);
    text_->setOpenExternalLinks(false);
    text_->setTextInteractionFlags(Qt::TextBrowserInteraction | Qt::TextSelectableByKeyboard);
    text_->setFrameShape(QFrame::NoFrame);
    text_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    text_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    text_->setUndoRedoEnabled(false);
    text_->setFont(Theme::font(Theme::Text::body));
    text_->document()->setDocumentMargin(inset);
    text_->viewport()->setAutoFillBackground(false);
    QPalette clear = text_->palette();
    clear.setColor(QPalette::Base, Qt::transparent);
    text_->setPalette(clear);
    connect(text_, &QTextBrowser::anchorClicked, &model_, &WizardModel::openLink);

    accept_->setObjectName(QStringLiteral("accept"));
    accept_->setFont(Theme::font(Theme::Text::body));
    connect(accept_, &QCheckBox::clicked, &model_, &WizardModel::setAccepted);

    auto* column = Theme::column(this, Theme::Space::group);
    column->addWidget(box, 1);
    column->addWidget(accept_, 0, Qt::AlignLeft);
}

void LicensePage::sync() {
    const QString half = Eula::text(model_.license(), model_.lang());
    if (half != shownHalf_) {
        QTextDocument* document = text_->document();
        document->clear();
        document->setDocumentMargin(inset);
        QTextCursor(document).insertFragment(markdown(half, Theme::color(Theme::Tone::link, text_->palette())));
        text_->moveCursor(QTextCursor::Start);
        text_->verticalScrollBar()->setValue(0);
        shownHalf_ = half;
    }
    // The licence text is announced by the page's title.
    Bind::name(text_, model_.title(WizardModel::Page::license));
    Bind::text(accept_, t(QStringLiteral("Lisans sözleşmesini okudum ve kabul ediyorum."),
                          QStringLiteral("I have read and accept the licence agreement.")));
    Bind::checked(accept_, model_.accepted());
}
