/*
 * Works out the wizard's colours and fonts from a palette and a few constants, and applies or
 * paints them on widgets. Colours follow one path: over flattens a translucent tint, surface gives
 * the opaque backgrounds, and readable shifts a candidate towards black or white until it
 * contrasts enough with the backgrounds it is given. The order runs one way, since surface uses
 * neither readable nor anything built on it. Nothing derived from a palette is cached, so a call
 * with a new palette gives new colours.
 */
#include "Theme.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QStyleFactory>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace Theme {

namespace {

// The dynamic property that marks a push button prominent (the style draws it tinted).
constexpr const char* prominentProperty = "orvanticProminent";

// What the round shapes (the sidebar's markers, the progress bar) are made to reach, a little beyond the minimum:
// the pixels along a curved edge are only partly covered, and show a blend with what is behind.
constexpr double shapeContrast = minimumNonTextContrast + 0.2;

struct Metrics {
    int pixels;
    QFont::Weight weight;
};

Metrics metrics(Text style) {
    switch (style) {
    case Text::title2:
        return {17, QFont::Normal};
    case Text::title3:
        return {15, QFont::Normal};
    case Text::headline:
        return {13, QFont::DemiBold};
    case Text::body:
        return {13, QFont::Normal};
    case Text::callout:
        return {12, QFont::Normal};
    case Text::caption:
        return {minimumTextPixels, QFont::Normal};
    }
    return {13, QFont::Normal};
}

// A pixel size replaces any point size, which keeps texts in step with layouts measured in logical
// pixels.
QFont sized(QFont f, int pixels, QFont::Weight weight) {
    f.setPixelSize(pixels);
    f.setWeight(weight);
    return f;
}

} // namespace

QFont font(Text style) {
    const Metrics m = metrics(style);
    return sized(QApplication::font(), m.pixels, m.weight);
}

QFont font(Text style, QFont::Weight weight) {
    return sized(QApplication::font(), metrics(style).pixels, weight);
}

QFont monoPixels(int pixelSize, QFont::Weight weight) {
    QFont f(QStringLiteral("monospace"));
    f.setStyleHint(QFont::Monospace);
    f.setFixedPitch(true);
    return sized(f, pixelSize, weight);
}

QFont mono(Text style, QFont::Weight weight) {
    return monoPixels(metrics(style).pixels, weight);
}

QColor accent() {
    static const QColor c = QColor::fromRgbF(0.93f, 0.36f, 0.13f, 1.0f);
    return c;
}

QColor red() {
    return QColor(0xff, 0x3b, 0x30);
}

QColor green() {
    return QColor(0x28, 0xa7, 0x45);
}

QColor orange() {
    return QColor(0xff, 0x95, 0x00);
}

namespace {

// top painted over bottom, as one opaque colour.
QColor over(const QColor& top, const QColor& bottom) {
    // The result is opaque and the alpha of bottom is ignored, so bottom has to be opaque already.
    // White at alpha 0.2 over black gives 0.2 * 255 = 51 in each channel.
    const double a = top.alphaF();
    const auto channel = [a](double t, double b) { return int(std::lround((t * a + b * (1 - a)) * 255)); };
    return QColor(channel(top.redF(), bottom.redF()), channel(top.greenF(), bottom.greenF()),
                  channel(top.blueF(), bottom.blueF()));
}

QColor mix(const QColor& a, const QColor& b, double t) {
    const auto channel = [t](double x, double y) { return int(std::lround((x + (y - x) * t) * 255)); };
    return QColor(channel(a.redF(), b.redF()), channel(a.greenF(), b.greenF()), channel(a.blueF(), b.blueF()));
}

double luminance(const QColor& c) {
    const auto linear = [](int v) {
        const double s = v / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(c.red()) + 0.7152 * linear(c.green()) + 0.0722 * linear(c.blue());
}

QList<QColor> allSurfaces(const QPalette& palette) {
    QList<QColor> out;
    for (const Surface s : surfaces)
        out << surface(s, palette);
    return out;
}

} // namespace

// The lighter colour goes on top, so the order of the arguments does not matter. White and black
// give 1.05 / 0.05 = 21, equal colours give 1.
double contrast(const QColor& a, const QColor& b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Tests the colour as it is, then walks in 100 equal steps towards black or white and returns the
// first mix that passes, the one closest to the start on that line.
QColor readable(const QColor& colour, const QList<QColor>& backgrounds, double minimum) {
    const auto worst = [&backgrounds](const QColor& c) {
        // 21 is the highest contrast there is, so it never hides a real value. With an empty list
        // it stays, and the colour passes at once.
        double least = 21;
        for (const QColor& b : backgrounds)
            least = std::min(least, contrast(c, b));
        return least;
    };
    // A translucent colour is flattened over the first background alone, so the order of the list
    // matters for such colours.
    const QColor opaque = over(colour, backgrounds.isEmpty() ? QColor(Qt::white) : backgrounds.first());
    if (worst(opaque) >= minimum)
        return opaque;
    // Towards black on light backgrounds, towards white on dark ones (black and white read equally well on a
    // luminance of about 0.18).
    double mean = 0;
    for (const QColor& b : backgrounds)
        mean += luminance(b) / double(backgrounds.size());
    // At a luminance of 0.18 both ends still carry text: black gives 0.23 / 0.05 = 4.6 and white
    // 1.05 / 0.23, about 4.57. One background can therefore always reach 4.5. Several are judged
    // by their mean, so a list mixing light and dark ones may have no passing step; target is then
    // returned although it misses the minimum.
    const QColor target = mean > 0.18 ? QColor(Qt::black) : QColor(Qt::white);
    constexpr int steps = 100;
    for (int step = 1; step <= steps; ++step) {
        const QColor c = mix(opaque, target, double(step) / steps);
        if (worst(c) >= minimum)
            return c;
    }
    return target;
}

QColor dimmed(const QPalette& palette) {
    return withOpacity(palette.color(QPalette::WindowText), 0.5);
}

// dim already has half the text's opacity, so the factors below act on that: with opaque text the
// sidebar is 0.5 * 0.06 = 3 percent text colour over the window. The two marker surfaces stack on
// the sidebar, which lies behind them.
QColor surface(Surface s, const QPalette& palette) {
    const QColor window = palette.color(QPalette::Window);
    const QColor dim = dimmed(palette);
    switch (s) {
    case Surface::window:
        return over(window, Qt::white);
    case Surface::sidebar:
        return over(withOpacity(dim, 0.06), window);
    case Surface::box:
        return over(withOpacity(dim, 0.08), window);
    case Surface::accentBox:
        return over(withOpacity(accent(), 0.1), window);
    case Surface::currentMarker:
        return over(withOpacity(accent(), 0.18), surface(Surface::sidebar, palette));
    case Surface::comingMarker:
        return over(withOpacity(dim, 0.12), surface(Surface::sidebar, palette));
    case Surface::textView:
        return over(palette.color(QPalette::Base), window);
    }
    return window;
}

// Black text on a white window starts as a mid grey with a contrast of about 4.0, short of 4.5, so
// readable darkens it.
QColor secondary(const QPalette& palette) {
    return readable(over(dimmed(palette), palette.color(QPalette::Window)), allSurfaces(palette));
}

// The accent has a contrast of about 3.4 with white, so it is darkened until it reaches 4.5. It
// depends on no palette, so one computation serves the whole run.
QColor accentFill() {
    static const QColor c = readable(accent(), {QColor(Qt::white)});
    return c;
}

QColor withOpacity(QColor c, double opacity) {
    c.setAlphaF(float(c.alphaF() * opacity));
    return c;
}

// The colour has to read on every surface at once, because the caller does not say which one the
// text stands on.
QColor color(Tone tone, const QPalette& palette) {
    const auto onSurfaces = [&palette](const QColor& c) { return readable(c, allSurfaces(palette)); };
    switch (tone) {
    case Tone::primary:
        return onSurfaces(palette.color(QPalette::WindowText));
    case Tone::secondary:
        return secondary(palette);
    case Tone::red:
        return onSurfaces(red());
    case Tone::green:
        return onSurfaces(green());
    case Tone::orange:
        return onSurfaces(orange());
    case Tone::accent:
        return onSurfaces(accent());
    case Tone::link:
        return onSurfaces(palette.color(QPalette::Link));
    }
    return palette.color(QPalette::WindowText);
}

// The window comes first, so readable flattens a translucent colour over it. The sidebar and its
// markers are not covered by this list.
QList<QColor> controlSurfaces(const QPalette& palette) {
    return {surface(Surface::window, palette), surface(Surface::box, palette), surface(Surface::accentBox, palette),
            surface(Surface::textView, palette)};
}

QColor boundary(const QPalette& palette) {
    const QColor window = palette.color(QPalette::Window);
    return readable(over(withOpacity(palette.color(QPalette::WindowText), 0.3), window), controlSurfaces(palette),
                    minimumNonTextContrast);
}

QColor focusRing(const QPalette& palette) {
    return readable(palette.color(QPalette::Highlight), controlSurfaces(palette), minimumNonTextContrast);
}

QColor mark(const QPalette& palette) {
    return readable(palette.color(QPalette::Text), {surface(Surface::textView, palette)}, minimumNonTextContrast);
}

QColor arrow(const QPalette& palette) {
    QList<QColor> behind = controlSurfaces(palette);
    behind << over(palette.color(QPalette::Button), palette.color(QPalette::Window));
    return readable(over(withOpacity(palette.color(QPalette::WindowText), 0.65), palette.color(QPalette::Window)),
                    behind, minimumNonTextContrast);
}

ButtonColours buttonColours(ButtonLook look, const QPalette& palette) {
    const QColor window = surface(Surface::window, palette);
    switch (look) {
    case ButtonLook::plain: {
        const QColor fill = over(palette.color(QPalette::Button), window);
        QList<QColor> behind = controlSurfaces(palette);
        behind << fill;
        // boundary already passes on the control surfaces; this second call moves it further only
        // if the button's own fill is too close to it.
        return {fill, readable(boundary(palette), behind, minimumNonTextContrast),
                readable(palette.color(QPalette::ButtonText), {fill})};
    }
    case ButtonLook::tinted: {
        const QColor fill = over(withOpacity(accent(), 0.12), window);
        QList<QColor> behind = controlSurfaces(palette);
        behind << fill;
        // One ink serves as border and label, so it is held to the text contrast of 4.5, the
        // stricter of the two.
        const QColor ink = readable(accent(), behind);
        return {fill, ink, ink};
    }
    case ButtonLook::filled:
        break;
    }
    // White on the accent where a fill dark enough for it still stands out from the window (a light window);
    // otherwise black on an accent light enough for it (a dark window).
    const QColor onWhite = accentFill();
    // With the window at 0x32 per channel, as in darkPalette, the darkened accent stays under 3
    // and this test fails. The plain accent then has about 3.8 against the window and more than 6
    // against black, so it becomes the fill unchanged, with a black label.
    if (contrast(onWhite, window) >= minimumNonTextContrast)
        return {onWhite, onWhite, QColor(Qt::white)};
    const QColor onBlack = readable(accent(), {QColor(Qt::black), window}, minimumNonTextContrast);
    return {onBlack, onBlack, readable(QColor(Qt::black), {onBlack})};
}

// Default wins over prominent, but only while enabled: a disabled default button falls back to
// tinted or plain. A null button is allowed, and a button without the property counts as not
// prominent.
ButtonLook buttonLook(const QWidget* button, bool isDefault, bool enabled) {
    if (isDefault && enabled)
        return ButtonLook::filled;
    if (button && button->property(prominentProperty).toBool())
        return ButtonLook::tinted;
    return ButtonLook::plain;
}

MarkerColours markerColours(Marker marker, const QPalette& palette) {
    const QColor sidebar = surface(Surface::sidebar, palette);
    switch (marker) {
    case Marker::done: {
        // The unchanged accent has about 3.4 against white, so it takes the white ink; a fill
        // lightened until white falls below 3 gets a black one.
        const QColor fill = readable(accent(), {sidebar}, shapeContrast);
        // White, as long as it stands out from the fill.
        const QColor ink =
            contrast(Qt::white, fill) >= minimumNonTextContrast ? QColor(Qt::white) : readable(Qt::black, {fill});
        return {fill, QColor(), ink};
    }
    case Marker::current: {
        const QColor fill = surface(Surface::currentMarker, palette);
        // The ring separates two areas, so it is measured against the sidebar outside and the fill
        // inside. The number sits on the fill alone and needs the text contrast.
        return {fill, readable(accent(), {sidebar, fill}, shapeContrast), readable(accent(), {fill})};
    }
    case Marker::toCome: {
        const QColor fill = surface(Surface::comingMarker, palette);
        return {fill, readable(over(dimmed(palette), sidebar), {sidebar, fill}, shapeContrast), secondary(palette)};
    }
    case Marker::failed:
        break;
    }
    // The cross is cut out of the circle: the sidebar shows through it.
    return {color(Tone::red, palette), QColor(), sidebar};
}

BarColours barColours(const QPalette& palette) {
    const QColor track =
        over(withOpacity(palette.color(QPalette::WindowText), 0.08), surface(Surface::window, palette));
    QList<QColor> behind = controlSurfaces(palette);
    behind << track;
    // The outline is measured against the track and the surfaces around the bar, the progress part
    // against the track alone.
    return {track, readable(boundary(palette), behind, shapeContrast), readable(accent(), {track}, shapeContrast)};
}

ScrollColours scrollColours(const QPalette& palette) {
    const QColor groove =
        over(withOpacity(palette.color(QPalette::WindowText), 0.05), surface(Surface::textView, palette));
    const QColor handle =
        readable(over(withOpacity(palette.color(QPalette::WindowText), 0.35), groove), {groove}, shapeContrast);
    return {groove, handle};
}

// Both colours are worked out before the loop, from the palette as it came in. The disabled group
// keeps its own colours.
QPalette adapted(QPalette palette) {
    const QColor placeholder = secondary(palette);
    const QColor link = color(Tone::link, palette);
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::PlaceholderText, placeholder);
        palette.setColor(group, QPalette::Link, link);
    }
    return palette;
}

void setTone(QWidget* widget, Tone tone) {
    // Secondary text is the palette's own dimmed text colour (PlaceholderText), so it follows light and dark.
    switch (tone) {
    case Tone::primary:
    case Tone::secondary:
        // An empty palette drops a fixed colour set earlier: the widget follows the window's palette again.
        if (widget->testAttribute(Qt::WA_SetPalette))
            widget->setPalette(QPalette());
        widget->setForegroundRole(tone == Tone::primary ? QPalette::WindowText : QPalette::PlaceholderText);
        return;
    default:
        break;
    }
    // Fixed tones are stored as plain colours worked out from the palette at this moment. Roles
    // set this way no longer follow the parent's palette, so the colour stays as it is until
    // setTone runs again.
    QPalette p = widget->palette();
    const QColor c = color(tone, p);
    p.setColor(QPalette::WindowText, c);
    p.setColor(QPalette::Text, c);
    p.setColor(QPalette::ButtonText, c);
    widget->setPalette(p);
    // Undoes the PlaceholderText role a secondary tone may have left, which would hide the new
    // colour.
    widget->setForegroundRole(QPalette::WindowText);
}

void style(QWidget* widget, const QFont& font, Tone tone) {
    widget->setFont(font);
    setTone(widget, tone);
}

void style(QWidget* widget, Text text, Tone tone) {
    style(widget, font(text), tone);
}

QLabel* label(Text text, Tone tone, QWidget* parent) {
    auto* l = new QLabel(parent);
    // Without this a QLabel guesses the format, and a text that looks like HTML would lose its
    // tags.
    l->setTextFormat(Qt::PlainText);
    style(l, text, tone);
    return l;
}

QLabel* wrappingLabel(Text text, Tone tone, QWidget* parent) {
    QLabel* l = label(text, tone, parent);
    l->setWordWrap(true);
    l->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    return l;
}

QVBoxLayout* column(QWidget* owner, int spacing, int inset) {
    auto* layout = new QVBoxLayout(owner);
    layout->setContentsMargins(inset, inset, inset, inset);
    layout->setSpacing(spacing);
    return layout;
}

void makeSelectable(QLabel* label) {
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    label->setCursor(Qt::IBeamCursor);
}

// Opens its own painter on the widget, so it has to run inside that widget's paintEvent with no
// other painter active on it.
void paintRoundedBox(QWidget* widget, qreal radius, const QColor& fill, const QColor& outline) {
    QPainter p(widget);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in, so a 1-pixel outline falls on whole pixels.
    const QRectF box =
        outline.isValid() ? QRectF(widget->rect()).adjusted(0.5, 0.5, -0.5, -0.5) : QRectF(widget->rect());
    QPainterPath path;
    path.addRoundedRect(box, radius, radius);
    p.fillPath(path, fill);
    if (outline.isValid()) {
        p.setPen(QPen(outline, 1.0));
        p.drawPath(path);
    }
}

void paintTextBox(QWidget* widget, qreal radius) {
    const QPalette& pal = widget->palette();
    paintRoundedBox(widget, radius, pal.color(QPalette::Base), boundary(pal));
}

void paintFocusRing(QPainter& painter, const QRectF& rect, qreal radius, const QPalette& palette) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(focusRing(palette), 2.0));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(rect.adjusted(1, 1, -1, -1), radius, radius);
    painter.restore();
}

void makeProminent(QWidget* button) {
    button->setProperty(prominentProperty, true);
    // Setting a dynamic property does not repaint the button by itself; buttonLook reads it at the
    // next drawing.
    button->update();
}

QPalette lightPalette() {
    // The factory hands over ownership and returns null for a style it cannot create, in which
    // case a default palette is adapted.
    std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    return adapted(fusion ? fusion->standardPalette() : QPalette());
}

QPalette darkPalette() {
    QPalette p = lightPalette();
    const QColor text(0xe6, 0xe6, 0xe6);
    const QList<std::pair<QPalette::ColorRole, QColor>> roles = {{QPalette::Window, QColor(0x32, 0x32, 0x32)},
                                                                 {QPalette::WindowText, text},
                                                                 {QPalette::Base, QColor(0x1e, 0x1e, 0x1e)},
                                                                 {QPalette::AlternateBase, QColor(0x2a, 0x2a, 0x2a)},
                                                                 {QPalette::Text, text},
                                                                 {QPalette::Button, QColor(0x46, 0x46, 0x46)},
                                                                 {QPalette::ButtonText, text},
                                                                 {QPalette::Light, QColor(0x5a, 0x5a, 0x5a)},
                                                                 {QPalette::Midlight, QColor(0x4a, 0x4a, 0x4a)},
                                                                 {QPalette::Mid, QColor(0x2a, 0x2a, 0x2a)},
                                                                 {QPalette::Dark, QColor(0x1a, 0x1a, 0x1a)},
                                                                 {QPalette::Shadow, QColor(0x0a, 0x0a, 0x0a)},
                                                                 {QPalette::Highlight, QColor(0x2f, 0x65, 0xca)},
                                                                 {QPalette::HighlightedText, Qt::white},
                                                                 {QPalette::Link, QColor(0x41, 0x9c, 0xff)},
                                                                 {QPalette::ToolTipBase, QColor(0x46, 0x46, 0x46)},
                                                                 {QPalette::ToolTipText, text}};
    // Roles missing from the list keep their light values. This loop also gives the disabled group
    // the normal text colour, so the dimmed one below has to be set after it.
    for (const auto& [role, colour] : roles) {
        p.setColor(QPalette::Active, role, colour);
        p.setColor(QPalette::Inactive, role, colour);
        p.setColor(QPalette::Disabled, role, colour);
    }
    // Disabled controls keep the dark surfaces, their texts dimmed.
    const QColor disabledText(0x80, 0x80, 0x80);
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, disabledText);
    // Comes last, since the secondary and link colours are measured against the dark surfaces set
    // above.
    return adapted(p);
}

} // namespace Theme

namespace Theme {
namespace {
bool frozen = false;
}
// Only stores the flag: nothing is repainted, and code that animates has to ask animationsFrozen
// when it draws.
void setAnimationsFrozen(bool f) {
    frozen = f;
}
bool animationsFrozen() {
    return frozen;
}
} // namespace Theme
