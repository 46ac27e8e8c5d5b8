// The application's style (Theme::wizardStyle): the platform's own, or Fusion, with the wizard's buttons, and, over
// Fusion, the outlines, marks, arrows, scroll bars and focus rings in the Theme's colours.
#include "Theme.h"

#include <QAbstractButton>
#include <QPainter>
#include <QPainterPath>
#include <QProxyStyle>
#include <QStyleOption>

namespace {

// Corner radii in pixels: text fields, then push buttons, then check boxes and the outline of spin
// boxes.
constexpr qreal fieldRadius = 3.0;
constexpr qreal buttonRadius = 4.0;
constexpr qreal boxRadius = 2.0;

// Both flags are needed. State_HasFocus is also set after a mouse click, while
// State_KeyboardFocusChange tells that the focus was moved with the keyboard. Buttons, check boxes
// and radio buttons use this test; text fields and spin boxes look at State_HasFocus alone and so
// show their ring after a click too.
bool keyboardFocus(const QStyleOption* option) {
    return (option->state & QStyle::State_HasFocus) && (option->state & QStyle::State_KeyboardFocusChange);
}

// A rounded outline along the inside of rect: 1 pixel in the boundary colour, or the 2-pixel focus ring.
void outline(QPainter* p, const QRectF& rect, qreal radius, const QPalette& palette, bool focused) {
    // Clearing the brush keeps the fill that the caller has already painted. The pen and brush
    // stay changed on return, so callers wrap this in save() and restore(), and they turn on
    // antialiasing themselves.
    p->setBrush(Qt::NoBrush);
    if (focused) {
        // A pen is centred on its path, so the path moves in by half the pen's width to keep the
        // ink inside. In a 20-pixel box the path runs from 1 to 19 and the ring covers 0 to 2 and
        // 18 to 20.
        p->setPen(QPen(Theme::focusRing(palette), 2.0));
        p->drawRoundedRect(rect.adjusted(1, 1, -1, -1), radius, radius);
    } else {
        // Half a pixel of inset puts the line exactly on one row of pixels; on whole coordinates
        // it would blur over two.
        p->setPen(QPen(Theme::boundary(palette), 1.0));
        p->drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    }
}

// Draws a filled arrowhead in the middle of box, at most 9 pixels across. A 16 by 12 box gives
// side 9, h 4.5 and w 2.7, so a down arrow is 9 wide and 5.4 high; a box 6 pixels wide gives one
// of 6 by 3.6.
void triangle(QPainter* p, const QRectF& box, Qt::ArrowType direction, const QColor& colour) {
    const qreal side = std::min({box.width(), box.height(), 9.0});
    const QPointF c = box.center();
    const qreal h = side / 2.0, w = side * 0.3;
    QPolygonF t;
    switch (direction) {
    case Qt::UpArrow:
        t << c + QPointF(-h, w) << c + QPointF(h, w) << c + QPointF(0, -w);
        break;
    case Qt::DownArrow:
        t << c + QPointF(-h, -w) << c + QPointF(h, -w) << c + QPointF(0, w);
        break;
    case Qt::LeftArrow:
        t << c + QPointF(w, -h) << c + QPointF(w, h) << c + QPointF(-w, 0);
        break;
    // Right, and whatever other direction is passed in.
    default:
        t << c + QPointF(-w, -h) << c + QPointF(-w, h) << c + QPointF(w, 0);
        break;
    }
    // Saves the painter itself, because the arrow cases of paintPrimitive() call this without
    // preparing one.
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->setPen(Qt::NoPen);
    p->setBrush(colour);
    p->drawPolygon(t);
    p->restore();
}

// Works at two depths. Over whatever base style it gets, it enlarges push buttons and paints those
// whose look is not plain. The primitives, the scroll bars, the spin box outline and the plain
// bevels are taken over only when ours_ is true. What it does not handle goes on to the base
// style.
class WizardStyle : public QProxyStyle {
public:
    // QProxyStyle takes ownership of base. Asking baseStyle() also works for a null base, where
    // the proxy picks a style by itself.
    explicit WizardStyle(QStyle* base) : QProxyStyle(base) {
        // Fusion draws with colours of its own making; the platforms' styles draw their native controls.
        ours_ = baseStyle()->inherits("QFusionStyle");
    }

    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override {
        // The addition comes on top of the base style's own margins: 90 by 24 from the base
        // becomes 108 by 26. It applies over native styles as well as over Fusion.
        QSize s = QProxyStyle::sizeFromContents(type, option, size, widget);
        // Push buttons with some air around their text: the compact default styles make "İndirme sayfasını aç"
        // touch its own border at the wizard's 13-pixel text.
        if (type == CT_PushButton)
            s += QSize(18, 2);
        return s;
    }

    // A push button's bevel and label arrive as separate elements. With a plain look, a native
    // base draws both, while over Fusion the bevel is painted here and the label is left to the
    // base. With another look the bevel is painted here and the label goes to the base in the
    // look's colour.
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* p,
                     const QWidget* widget) const override {
        // The cast gives null for an option of another kind, so button has to be tested before its
        // look is read.
        const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
        if (button && (element == CE_PushButtonBevel || element == CE_PushButtonLabel)) {
            const Theme::ButtonLook look = lookOf(*button, widget);
            if (element == CE_PushButtonBevel && (look != Theme::ButtonLook::plain || ours_)) {
                paintButton(look, *button, p, widget);
                return;
            }
            if (element == CE_PushButtonLabel && look != Theme::ButtonLook::plain) {
                // The option is const and belongs to the caller, so the label colour goes into a
                // copy. Both roles are set so that the text comes out the same whichever of the
                // two the base style reads.
                QStyleOptionButton copy = *button;
                const QColor label = Theme::buttonColours(look, button->palette).label;
                for (const QPalette::ColorRole role : {QPalette::ButtonText, QPalette::HighlightedText})
                    copy.palette.setColor(role, label);
                // The qualified call goes on to the base style; a plain drawControl() would come
                // back to this method without end.
                QProxyStyle::drawControl(element, &copy, p, widget);
                return;
            }
        }
        QProxyStyle::drawControl(element, option, p, widget);
    }

    // paintPrimitive() answers true when the element is finished, even if it drew nothing, and
    // false to let the base style draw it.
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* p,
                       const QWidget* widget) const override {
        if (ours_ && paintPrimitive(element, option, p, widget))
            return;
        QProxyStyle::drawPrimitive(element, option, p, widget);
    }

    // A scroll bar is replaced completely, whereas a spin box is first drawn by the base style and
    // then outlined on top.
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* p,
                            const QWidget* widget) const override {
        if (ours_ && control == CC_ScrollBar) {
            paintScrollBar(option, p, widget);
            return;
        }
        QProxyStyle::drawComplexControl(control, option, p, widget);
        if (ours_ && control == CC_SpinBox) {
            // Fusion frames the box 1 pixel in from its top and bottom; the outline goes over its own.
            const auto* spin = qstyleoption_cast<const QStyleOptionSpinBox*>(option);
            // A spin box set to have no frame gets no outline either.
            if (!spin || !spin->frame)
                return;
            p->save();
            p->setRenderHint(QPainter::Antialiasing);
            outline(p, QRectF(option->rect.adjusted(0, 1, 0, -1)), boxRadius, option->palette,
                    option->state & State_HasFocus);
            p->restore();
        }
    }

private:
    // Takes the default and enabled states from the option, so the look follows the state being
    // painted.
    Theme::ButtonLook lookOf(const QStyleOptionButton& button, const QWidget* widget) const {
        return Theme::buttonLook(widget, button.features & QStyleOptionButton::DefaultButton,
                                 button.state & State_Enabled);
    }

    // The bevel of a push button (or of what Fusion draws as one: a menu, a tool button under the mouse).
    void paintButton(Theme::ButtonLook look, const QStyleOption& option, QPainter* p, const QWidget* widget) const {
        // Reached from drawControl() for a push button's bevel and from paintPrimitive() for the
        // command panel, so it accepts a general option and is given the look.
        const Theme::ButtonColours colours = Theme::buttonColours(look, option.palette);
        QRectF box = QRectF(subElementRect(SE_PushButtonBevel, &option, widget));
        if (box.isEmpty())
            box = QRectF(option.rect);
        // Pressed or checked wins over the mouse being above, and a disabled button gets no hover
        // shade. Light fills darken and dark ones lighten, so the change shows in both
        // appearances: white drops to a value of about 232 when pressed and about 248 under the
        // mouse.
        QColor fill = colours.fill;
        if (option.state & (State_Sunken | State_On))
            fill = fill.lightness() > 128 ? fill.darker(110) : fill.lighter(125);
        else if ((option.state & State_MouseOver) && (option.state & State_Enabled))
            fill = fill.lightness() > 128 ? fill.darker(103) : fill.lighter(110);
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        p->setPen(Qt::NoPen);
        p->setBrush(fill);
        p->drawRoundedRect(box, buttonRadius, buttonRadius);
        p->setBrush(Qt::NoBrush);
        // The ring takes the border's place. outline() is not used here because the border's
        // colour depends on the button's look.
        if (keyboardFocus(&option)) {
            p->setPen(QPen(Theme::focusRing(option.palette), 2.0));
            p->drawRoundedRect(box.adjusted(1, 1, -1, -1), buttonRadius, buttonRadius);
        } else {
            p->setPen(QPen(colours.border, 1.0));
            p->drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), buttonRadius, buttonRadius);
        }
        p->restore();
    }

    bool paintPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* p,
                        const QWidget* widget) const {
        const QPalette& palette = option->palette;
        switch (element) {
        // Only a button's option carries the default flag that lookOf() reads; with another kind
        // of option the look is plain.
        case PE_PanelButtonCommand:
            if (const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option))
                paintButton(lookOf(*button, widget), *option, p, widget);
            else
                paintButton(Theme::ButtonLook::plain, *option, p, widget);
            return true;
        // Paints the field's background together with its frame, so the text must be drawn
        // afterwards. The fill is inset by half a pixel so that its corners stay under the
        // outline.
        case PE_FrameLineEdit: {
            p->save();
            p->setRenderHint(QPainter::Antialiasing);
            const QRectF box(option->rect);
            p->setPen(Qt::NoPen);
            p->setBrush(palette.base());
            p->drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), fieldRadius, fieldRadius);
            outline(p, box, fieldRadius, palette, option->state & State_HasFocus);
            p->restore();
            return true;
        }
        case PE_IndicatorCheckBox: {
            p->save();
            p->setRenderHint(QPainter::Antialiasing);
            const QRectF box(option->rect);
            p->setPen(Qt::NoPen);
            p->setBrush((option->state & State_Sunken) ? palette.base().color().darker(110) : palette.base().color());
            p->drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), boxRadius, boxRadius);
            outline(p, box, boxRadius, palette, keyboardFocus(option));
            const QColor ink = Theme::mark(palette);
            // Tested before State_On, so a partly checked box shows a bar and no tick. In a
            // 16-pixel box the bar runs from 4 to 12 across and from 7.2 to 8.8 down.
            if (option->state & State_NoChange) {
                p->fillRect(
                    box.adjusted(box.width() * 0.25, box.height() * 0.45, -box.width() * 0.25, -box.height() * 0.45),
                    ink);
            } else if (option->state & State_On) {
                // The stroke grows with the box, 2.24 pixels wide at 16, but stays at 1.6 or more
                // so that the tick remains visible in a small one.
                QPen pen(ink, std::max<qreal>(1.6, box.height() * 0.14));
                pen.setCapStyle(Qt::RoundCap);
                pen.setJoinStyle(Qt::RoundJoin);
                p->setPen(pen);
                const qreal w = box.width(), h = box.height();
                QPainterPath check;
                // In a 16-pixel box the tick goes from (3.84, 8.32) down to (6.88, 11.52) and up
                // to (12.32, 4.8). outline() left the brush empty; with a brush set, drawPath()
                // would also fill the space between the strokes.
                check.moveTo(box.left() + w * 0.24, box.top() + h * 0.52);
                check.lineTo(box.left() + w * 0.43, box.top() + h * 0.72);
                check.lineTo(box.left() + w * 0.77, box.top() + h * 0.30);
                p->drawPath(check);
            }
            p->restore();
            return true;
        }
        case PE_IndicatorRadioButton: {
            p->save();
            p->setRenderHint(QPainter::Antialiasing);
            const QRectF box(option->rect);
            // The shorter side, centred, keeps the button round in a rectangle that is not square.
            const qreal side = std::min(box.width(), box.height());
            const QRectF circle(box.center() - QPointF(side / 2, side / 2), QSizeF(side, side));
            p->setBrush((option->state & State_Sunken) ? palette.base().color().darker(110) : palette.base().color());
            if (keyboardFocus(option)) {
                p->setPen(QPen(Theme::focusRing(palette), 2.0));
                p->drawEllipse(circle.adjusted(1, 1, -1, -1));
            } else {
                // A little wider than a straight outline: a thin curve's edge pixels are only partly covered.
                p->setPen(QPen(Theme::boundary(palette), 1.5));
                p->drawEllipse(circle.adjusted(0.75, 0.75, -0.75, -0.75));
            }
            if (option->state & State_On) {
                p->setPen(Qt::NoPen);
                p->setBrush(Theme::mark(palette));
                // The dot's radius follows the circle: 3.52 pixels for a 16-pixel button, so about
                // 7 across.
                const qreal r = side * 0.22;
                p->drawEllipse(circle.center(), r, r);
            }
            p->restore();
            return true;
        }
        case PE_FrameFocusRect:
            // A push button shows its focus as its border; a check box's text, a link or a tool button gets a ring.
            if (keyboardFocus(option) && !(widget && widget->inherits("QPushButton")))
                Theme::paintFocusRing(*p, QRectF(option->rect), 3.0, palette);
            // True even when no ring was drawn, otherwise Fusion would add a focus rectangle of
            // its own.
            return true;
        case PE_IndicatorArrowUp:
        case PE_IndicatorArrowDown:
        case PE_IndicatorArrowLeft:
        case PE_IndicatorArrowRight: {
            const Qt::ArrowType direction = element == PE_IndicatorArrowUp     ? Qt::UpArrow
                                            : element == PE_IndicatorArrowDown ? Qt::DownArrow
                                            : element == PE_IndicatorArrowLeft ? Qt::LeftArrow
                                                                               : Qt::RightArrow;
            triangle(p, QRectF(option->rect), direction, Theme::arrow(palette));
            return true;
        }
        default:
            return false;
        }
    }

    // The groove, a rounded handle that stands out from it, and the arrows of the step buttons.
    void paintScrollBar(const QStyleOptionComplex* option, QPainter* p, const QWidget* widget) const {
        const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
        if (!bar)
            return;
        const Theme::ScrollColours colours = Theme::scrollColours(bar->palette);
        const bool horizontal = bar->orientation == Qt::Horizontal;
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        // The groove covers the whole bar, the step buttons' places included, so it has to come
        // before the handle and the arrows.
        p->fillRect(bar->rect, colours.groove);
        // Nothing to scroll, no handle (a handle the groove's length would only say so loudly).
        if ((bar->subControls & SC_ScrollBarSlider) && bar->maximum > bar->minimum) {
            // The base style still decides where the parts lie; here the handle is just drawn
            // smaller, by 1 pixel at its ends and 3 at its sides. A vertical handle of 14 by 40
            // becomes 8 by 38.
            const QRectF handle =
                QRectF(subControlRect(CC_ScrollBar, bar, SC_ScrollBarSlider, widget))
                    .adjusted(horizontal ? 1 : 3, horizontal ? 3 : 1, horizontal ? -1 : -3, horizontal ? -3 : -1);
            // Shades while the handle itself is held, not while a step button is. The direction is
            // the reverse of a button's: a light handle gets lighter and a dark one darker.
            QColor fill = colours.handle;
            if ((bar->state & State_Sunken) && (bar->activeSubControls & SC_ScrollBarSlider))
                fill = fill.lightness() > 128 ? fill.lighter(115) : fill.darker(125);
            // Half the shorter side turns the ends into half circles: radius 4 for a handle 8
            // pixels wide.
            const qreal radius = std::min(handle.width(), handle.height()) / 2.0;
            p->setPen(Qt::NoPen);
            p->setBrush(fill);
            p->drawRoundedRect(handle, radius, radius);
        }
        const QColor ink = Theme::arrow(bar->palette);
        if (bar->subControls & SC_ScrollBarSubLine)
            triangle(p, QRectF(subControlRect(CC_ScrollBar, bar, SC_ScrollBarSubLine, widget)),
                     horizontal ? Qt::LeftArrow : Qt::UpArrow, ink);
        if (bar->subControls & SC_ScrollBarAddLine)
            triangle(p, QRectF(subControlRect(CC_ScrollBar, bar, SC_ScrollBarAddLine, widget)),
                     horizontal ? Qt::RightArrow : Qt::DownArrow, ink);
        p->restore();
    }

    // True when the base style is Fusion; set in the constructor and not changed afterwards.
    bool ours_ = false;
};

} // namespace

// The new style owns base, and the caller receives the new style to own or hand on.
QStyle* Theme::wizardStyle(QStyle* base) {
    return new WizardStyle(base);
}
