/*
 * Shows one check as a status box beside a title and an optional detail. set() is the way in: it
 * redraws the status only when the state changed, then updates the texts and the accessible name.
 * The status box is a stack that swaps between a drawn symbol and a spinner, and a palette change
 * redraws the symbol in the new colours.
 */
#include "CheckRow.h"

#include "Bind.h"
#include "Spinner.h"
#include "Symbols.h"
#include "Theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

CheckRow::CheckRow(QWidget* parent)
    : QWidget(parent), status_(new QStackedWidget(this)), symbol_(new QLabel), spinner_(new Spinner),
      title_(Theme::label(Theme::Text::body)),
      detail_(Theme::wrappingLabel(Theme::Text::callout, Theme::Tone::secondary)) {
    title_->setFont(Theme::font(Theme::Text::body, QFont::Medium));
    title_->setObjectName(QStringLiteral("title"));
    detail_->setObjectName(QStringLiteral("detail"));
    symbol_->setAlignment(Qt::AlignCenter);

    auto* spinnerBox = new QWidget;
    auto* centred = new QHBoxLayout(spinnerBox);
    centred->setContentsMargins(0, 0, 0, 0);
    centred->setSpacing(0);
    centred->addWidget(spinner_, 0, Qt::AlignCenter);
    // The order of these two calls fixes the indexes drawSymbol() uses: 0 is the symbol, 1 the
    // spinner.
    status_->addWidget(symbol_);
    status_->addWidget(spinnerBox);
    status_->setFixedSize(statusBox, statusBox);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(textIndent - statusBox);
    row->addWidget(status_, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(Theme::Space::tight);
    texts->addWidget(title_);
    texts->addWidget(detail_);
    row->addLayout(texts, 1);
    detail_->hide();
    // The state starts as busy, so a first set() with busy sees no change and draws nothing; this
    // call brings the spinner forward.
    drawSymbol();
}

QString CheckRow::symbolFor(State state) {
    switch (state) {
    case State::ok:
        return QStringLiteral("checkmark.circle.fill");
    case State::warn:
        return QStringLiteral("exclamationmark.triangle.fill");
    case State::fail:
        return QStringLiteral("xmark.circle.fill");
    case State::busy:
        break;
    }
    return QString();
}

void CheckRow::set(State state, const QString& title, const QString& detail) {
    if (state_ != state) {
        // Stored first, because drawSymbol() reads state_ and not an argument.
        state_ = state;
        drawSymbol();
    }
    Bind::text(title_, title);
    Bind::text(detail_, detail);
    Bind::visible(detail_, !detail.isEmpty());
    // Title "Docker" with detail "Running" is announced as "Docker: Running"; without a detail
    // there is no colon.
    Bind::name(this, detail.isEmpty() ? title : title + QStringLiteral(": ") + detail);
}

void CheckRow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The pixmap has its colour painted in, so it does not follow the palette by itself.
    if (event->type() == QEvent::PaletteChange)
        drawSymbol();
}

void CheckRow::drawSymbol() {
    if (state_ == State::busy) {
        status_->setCurrentIndex(1);
        return;
    }
    const Theme::Tone tone = state_ == State::ok     ? Theme::Tone::green
                             : state_ == State::warn ? Theme::Tone::orange
                                                     : Theme::Tone::red;
    symbol_->setPixmap(Symbols::pixmap(symbolFor(state_), 16, Theme::color(tone, palette()), devicePixelRatioF()));
    status_->setCurrentIndex(0);
}
