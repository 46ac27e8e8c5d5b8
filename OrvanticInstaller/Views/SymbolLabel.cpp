/*
 * Keeps a symbol image and a text looking like one label: the pixmap is drawn in the text's colour
 * at the height of its font. A new symbol name, palette or font goes through drawSymbol, which
 * renders it afresh.
 */
#include "SymbolLabel.h"

#include "Symbols.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>

SymbolLabel::SymbolLabel(const QString& symbol, Theme::Text text, Theme::Tone tone, QWidget* parent)
    : QWidget(parent), symbol_(symbol), tone_(tone), icon_(new QLabel(this)), text_(Theme::label(text, tone, this)) {
    // Setting the font or palette here can already reach changeEvent and drawSymbol, so both child
    // labels have to exist by now.
    Theme::style(this, text, tone);
    text_->setObjectName(QStringLiteral("text"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(Theme::Space::related);
    row->addWidget(icon_, 0, Qt::AlignTop);
    row->addWidget(text_, 1);
    icon_->setAccessibleName(QString());
    drawSymbol();
}

void SymbolLabel::setText(const QString& text) {
    if (text_->text() != text) {
        text_->setText(text);
        setAccessibleName(text);
    }
}

void SymbolLabel::setSymbol(const QString& symbol) {
    if (symbol_ == symbol)
        return;
    symbol_ = symbol;
    drawSymbol();
}

void SymbolLabel::setWordWrap(bool wrap) {
    text_->setWordWrap(wrap);
}

void SymbolLabel::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The pixmap holds fixed pixels, so neither change reaches it by itself.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange)
        drawSymbol();
}

void SymbolLabel::drawSymbol() {
    const QFontMetrics fm(text_->font());
    const int size = fm.height();
    icon_->setFixedSize(size, size);
    icon_->setPixmap(Symbols::pixmap(symbol_, size, Theme::color(tone_, text_->palette()), devicePixelRatioF()));
}
