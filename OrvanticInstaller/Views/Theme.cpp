#include "Theme.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyle>
#include <QStyleFactory>
#include <QVBoxLayout>

namespace Theme {

namespace {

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
        return {10, QFont::Normal};
    }
    return {13, QFont::Normal};
}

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

QColor secondary(const QPalette& palette) {
    return withOpacity(palette.color(QPalette::WindowText), 0.5);
}

QColor withOpacity(QColor c, double opacity) {
    c.setAlphaF(float(c.alphaF() * opacity));
    return c;
}

QColor color(Tone tone, const QPalette& palette) {
    switch (tone) {
    case Tone::primary:
        return palette.color(QPalette::WindowText);
    case Tone::secondary:
        return secondary(palette);
    case Tone::red:
        return red();
    case Tone::green:
        return green();
    case Tone::orange:
        return orange();
    case Tone::accent:
        return accent();
    }
    return palette.color(QPalette::WindowText);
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
    QPalette p = widget->palette();
    const QColor c = color(tone, p);
    p.setColor(QPalette::WindowText, c);
    p.setColor(QPalette::Text, c);
    p.setColor(QPalette::ButtonText, c);
    widget->setPalette(p);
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
    paintRoundedBox(widget, radius, pal.color(QPalette::Base), withOpacity(secondary(pal), 0.3));
}

void makeProminent(QWidget* button) {
    // Filled with the accent, white text, a darker fill while pressed and a paler one while disabled.
    const QColor a = accent();
    button->setStyleSheet(QStringLiteral("QPushButton { background-color: %1; color: white; border: 1px solid %2; "
                                         "border-radius: 5px; padding: 4px 12px; font-weight: 600; }"
                                         "QPushButton:pressed { background-color: %2; }"
                                         "QPushButton:disabled { background-color: %3; border-color: %3; }"
                                         "QPushButton:focus { border: 2px solid %2; }")
                              .arg(a.name(), a.darker(125).name(), a.lighter(140).name()));
}

namespace {

// Push buttons with some air around their text: the compact default styles make "İndirme sayfasını aç" touch its
// own border at the wizard's 13-pixel text.
class WizardStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override {
        QSize s = QProxyStyle::sizeFromContents(type, option, size, widget);
        if (type == CT_PushButton)
            s += QSize(18, 2);
        return s;
    }
};

} // namespace

QStyle* wizardStyle(QStyle* base) {
    return new WizardStyle(base);
}

QPalette lightPalette() {
    std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    QPalette p = fusion ? fusion->standardPalette() : QPalette();
    QColor placeholder = p.color(QPalette::WindowText);
    placeholder.setAlphaF(0.5f);
    p.setColor(QPalette::PlaceholderText, placeholder);
    return p;
}

} // namespace Theme

namespace Theme {
namespace {
bool frozen = false;
}
void setAnimationsFrozen(bool f) {
    frozen = f;
}
bool animationsFrozen() {
    return frozen;
}
} // namespace Theme
