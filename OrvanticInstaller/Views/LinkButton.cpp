/*
 * Draws a button as bare text in the link colour and sizes itself to that text, leaving clicks and
 * keyboard handling to QAbstractButton.
 */
#include "LinkButton.h"

#include "Theme.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

LinkButton::LinkButton(QWidget* parent) : QAbstractButton(parent) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize LinkButton::sizeHint() const {
    const QFontMetrics fm(font());
    // Text 80 wide in a font 16 high gives 82 by 20. The fixed size policy makes this the actual
    // size in a layout.
    return {fm.horizontalAdvance(text()) + focusMargin, fm.height() + 2 * focusMargin};
}

void LinkButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QColor ink = Theme::color(Theme::Tone::link, palette());
    // Pressed is tested first, so the disabled colour applies only when the button is not held
    // down.
    if (isDown())
        ink = Theme::withOpacity(ink, 0.6);
    else if (!isEnabled())
        ink = Theme::secondary(palette());
    p.setPen(ink);
    p.setFont(font());
    p.drawText(rect().adjusted(0, focusMargin, 0, -focusMargin), Qt::AlignLeft | Qt::AlignVCenter, text());
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &p, this);
    }
}
