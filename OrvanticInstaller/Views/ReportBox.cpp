/*
 * Shows a failure report and lets the user send it, with a read-only pane that previews the
 * report's JSON. The model holds the report, the address and the progress of sending; sync()
 * copies that state into the widgets, while typing, Return and the button call straight into the
 * model. The box itself keeps whether the preview is open and which report it was last drawn for.
 * The JSON is asked for from the model only while the preview is open, through syncPreview(),
 * which both sync() and the preview's toggle call.
 */
#include "ReportBox.h"

#include "Bind.h"
#include "Disclosure.h"
#include "Model/WizardModel.h"
#include "Spinner.h"
#include "Theme.h"
#include "WizardView.h"

#include <QAbstractTextDocumentLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int paneInset = Theme::Space::related;
constexpr qreal paneRadius = 4.0;
constexpr qreal boxRadius = 6.0;
constexpr int emailMaximumWidth = 260;
// The preview pane's height limits in pixels; TextPane sets them as its minimum and maximum height
// and clamps its size hint to them.
constexpr int previewMinimumHeight = 90;
constexpr int previewMaximumHeight = 160;

} // namespace

// minimumHeight must not exceed maximumHeight, because sizeHint() passes both to std::clamp, which
// is undefined for reversed limits.
TextPane::TextPane(const QFont& font, int minimumHeight, int maximumHeight, QWidget* parent)
    : QWidget(parent), edit_(new QPlainTextEdit(this)) {
    edit_->setObjectName(QStringLiteral("paneText"));
    edit_->setReadOnly(true);
    // Set after setReadOnly(), which resets the interaction flags itself and would otherwise undo
    // the choice of keyboard selection.
    edit_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    edit_->setFrameShape(QFrame::NoFrame);
    edit_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    edit_->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    edit_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    edit_->setFont(font);
    edit_->document()->setDocumentMargin(paneInset);
    edit_->setUndoRedoEnabled(false);
    // The viewport and the Base colour are made see-through so that the rounded box drawn by
    // paintEvent() shows behind the text. The edit gets a palette of its own for this; the pane
    // still paints with its own, unchanged Base.
    edit_->viewport()->setAutoFillBackground(false);
    edit_->setBackgroundVisible(false);
    QPalette p = edit_->palette();
    p.setColor(QPalette::Base, Qt::transparent);
    edit_->setPalette(p);

    setMinimumHeight(minimumHeight);
    setMaximumHeight(maximumHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* layout = new QVBoxLayout(this);
    // Inside the outline.
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(edit_);
    // The height follows the number of (wrapped) lines.
    connect(edit_->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            [this] { updateGeometry(); });
}

// Setting the same text again would drop the reader's selection and scroll position, and sync()
// may pass the same JSON many times, so an equal text is ignored.
void TextPane::setText(const QString& text) {
    if (text_ == text)
        return;
    text_ = text;
    edit_->setPlainText(text);
}

QSize TextPane::sizeHint() const {
    // The plain-text layout measures the document in lines.
    const qreal lines = std::max<qreal>(1, edit_->document()->documentLayout()->documentSize().height());
    // The lines times the line spacing, plus the document margin above and below and the layout's
    // 1-pixel margins. With a spacing of 14 and an inset of 8, ten lines give 140 + 16 + 2 = 158;
    // eleven give 172, which the preview's maximum cuts to 160, and the rest scrolls.
    const int height = int(lines * QFontMetrics(edit_->font()).lineSpacing()) + 2 * paneInset + 2;
    return {QWidget::sizeHint().width(), std::clamp(height, minimumHeight(), maximumHeight())};
}

void TextPane::paintEvent(QPaintEvent*) {
    Theme::paintRoundedBox(this, paneRadius, palette().color(QPalette::Base), Theme::boundary(palette()));
}

// json_ is declared before preview_ in the class, so it exists when the Disclosure is built around
// it. Keep that order in the header.
ReportBox::ReportBox(WizardModel& model, QWidget* parent)
    : QWidget(parent), model_(model), question_(Theme::wrappingLabel(Theme::Text::callout)), email_(new QLineEdit),
      send_(new QPushButton), spinner_(new Spinner), result_(Theme::wrappingLabel(Theme::Text::callout)),
      json_(new TextPane(Theme::monoPixels(11), previewMinimumHeight, previewMaximumHeight)),
      preview_(new Disclosure(json_)) {
    setObjectName(QStringLiteral("reportBox"));
    question_->setObjectName(QStringLiteral("reportQuestion"));
    email_->setObjectName(QStringLiteral("reportEmail"));
    email_->setMaximumWidth(emailMaximumWidth);
    send_->setObjectName(QStringLiteral("sendReport"));
    spinner_->setObjectName(QStringLiteral("reportSpinner"));
    result_->setObjectName(QStringLiteral("reportResult"));
    Theme::makeSelectable(result_);
    json_->setObjectName(QStringLiteral("reportJSON"));
    preview_->setObjectName(QStringLiteral("reportPreview"));

    auto* column = Theme::column(this, Theme::Space::related, Theme::Space::group);
    column->addWidget(question_);
    auto* row = new QHBoxLayout;
    row->setSpacing(Theme::Space::related);
    row->addWidget(email_, 1);
    row->addWidget(send_);
    row->addWidget(spinner_);
    row->addStretch(0);
    column->addLayout(row);
    column->addWidget(result_);
    column->addWidget(preview_);
    // Both start hidden; sync() shows them when the model's state calls for it.
    spinner_->hide();
    result_->hide();

    // textEdited reports the user's typing but not setText(), so the address that sync() writes
    // into the field does not come back to the model as an edit.
    connect(email_, &QLineEdit::textEdited, &model_, &WizardModel::setReportEmail);
    // Return in the address field sends the report; it must not reach the window's Close button.
    WizardView::keepReturn(email_);
    connect(email_, &QLineEdit::returnPressed, &model_, &WizardModel::sendReport);
    connect(send_, &QPushButton::clicked, &model_, &WizardModel::sendReport);
    // The choice is stored before syncPreview() runs, which then finds the preview already in the
    // wanted state and just fills in the JSON if it is open.
    connect(preview_, &Disclosure::toggled, this, [this](bool open) {
        showPreview_ = open;
        syncPreview();
    });
}

QString ReportBox::t(const QString& trText, const QString& enText) const {
    return model_.lang().t(trText, enText);
}

void ReportBox::sync() {
    // Going from no report to a first one counts as a change too, as does losing the report. The
    // preview is closed here in showPreview_ alone; the syncPreview() call at the end carries it
    // out.
    if (model_.report() != drawnFor_) {
        drawnFor_ = model_.report();
        showPreview_ = false;
    }
    Bind::text(question_, Report::question(model_.lang()));

    const QString placeholder = t(QStringLiteral("E-posta (isteğe bağlı)"), QStringLiteral("E-mail (optional)"));
    // The placeholder is compared first so that an unchanged language does not set it anew at each
    // sync.
    if (email_->placeholderText() != placeholder)
        email_->setPlaceholderText(placeholder);
    Bind::name(email_, placeholder);
    Bind::text(email_, model_.reportEmail());
    Bind::text(send_, t(QStringLiteral("Hatayı gönder"), QStringLiteral("Send error report")));
    // No report yet: it is still being built.
    const bool building = !model_.report().has_value();
    // The address and the button are open only when there is a report that is neither on its way
    // nor delivered. After delivery they stay locked although the spinner is gone, so the same
    // report is not sent twice from here.
    const bool locked = building || model_.reportSending() || model_.reportSent();
    Bind::enabled(email_, !locked);
    Bind::enabled(send_, !locked);
    Bind::visible(spinner_, building || model_.reportSending());

    const auto& result = model_.reportResult();
    // Without a result the label is emptied as well as hidden, so no earlier outcome stays in it.
    Bind::text(result_, result.value_or(QString()));
    Bind::visible(result_, result.has_value());
    // Primary once delivered, red otherwise.
    const bool red = result_->palette().color(QPalette::WindowText) == Theme::color(Theme::Tone::red, palette());
    // The label's present colour tells which tone it has, so the tone is set only when it has to
    // change. On the first sync the label is not yet red and becomes so unless the report was
    // sent.
    if (model_.reportSent() && red) {
        // An empty palette drops the label's own red before the primary tone is applied.
        result_->setPalette(QPalette());
        Theme::setTone(result_, Theme::Tone::primary);
    } else if (!model_.reportSent() && !red) {
        Theme::setTone(result_, Theme::Tone::red);
    }

    preview_->setTitle(t(QStringLiteral("Gönderilecek içerik"), QStringLiteral("What is sent")), model_.lang());
    Bind::name(json_->textView(), t(QStringLiteral("Gönderilecek içerik"), QStringLiteral("What is sent")));
    syncPreview();
}

void ReportBox::syncPreview() {
    // Comparing first keeps a toggle made by the user from being set a second time.
    if (preview_->isExpanded() != showPreview_)
        preview_->setExpanded(showPreview_);
    // The JSON is only made while someone looks at it.
    if (showPreview_)
        json_->setText(model_.reportJSON());
}

void ReportBox::paintEvent(QPaintEvent*) {
    Theme::paintRoundedBox(this, boxRadius, Theme::surface(Theme::Surface::box, palette()));
}
