/*
 * Draws a button as underlined text and, while it holds the keyboard focus, a ring around it that
 * is a separate widget. The focus events attach that ring to the button and detach it again; size
 * and painting share one font.
 */
#include "LinkButton.h"

#include "Theme.h"

#include <QFocusFrame>
#include <QPainter>

namespace {

// Drawn around the link it follows, in the space beside it (the link's own box is no wider than its text).
class Ring : public QFocusFrame {
public:
    using QFocusFrame::QFocusFrame;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        Theme::paintFocusRing(p, QRectF(rect()), 4.0, palette());
    }
};

} // namespace

LinkButton::LinkButton(QWidget* parent) : QAbstractButton(parent), ring_(new Ring(this)) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    ring_->hide();
}

QFont LinkButton::linkFont() const {
    QFont f = font();
    f.setUnderline(true);
    return f;
}

QSize LinkButton::sizeHint() const {
    // Measured in the same underlined font that paintEvent draws with, so the fixed size matches
    // the text; the two must change together.
    const QFontMetrics fm(linkFont());
    return {fm.horizontalAdvance(text()), fm.height()};
}

void LinkButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QColor ink = Theme::color(Theme::Tone::link, palette());
    if (isDown())
        ink = Theme::withOpacity(ink, 0.6);
    else if (!isEnabled())
        ink = Theme::secondary(palette());
    p.setPen(ink);
    p.setFont(linkFont());
    p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, text());
}

void LinkButton::focusInEvent(QFocusEvent* event) {
    QAbstractButton::focusInEvent(event);
    ring_->setWidget(this);
    ring_->show();
}

void LinkButton::focusOutEvent(QFocusEvent* event) {
    QAbstractButton::focusOutEvent(event);
    // Without a widget to follow, QFocusFrame hides itself, so no hide() is needed here.
    ring_->setWidget(nullptr);
}
