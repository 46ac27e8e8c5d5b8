#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QPalette>

class QLabel;
class QVBoxLayout;
class QStyle;
class QWidget;

// The wizard's look in one place: the text styles, the accent and the status colours, and how a widget takes them.
//
// Sizes are logical pixels, which are points on macOS, so the 820 × 580 window reads the same on every system.
// Every colour but the accent and the status colours comes from the palette, so the window follows the system's
// light or dark appearance.
namespace Theme {

enum class Text { title2, title3, headline, body, callout, caption };

// How a text is coloured: the palette's text colour, the secondary (dimmed) one, or a fixed colour.
enum class Tone { primary, secondary, red, green, orange, accent, link };

// The backgrounds text is drawn on: the window, the sidebar (the dimmed colour at opacity 0.06 over the window), the
// boxes (the report box and the command line: the dimmed colour at 0.08), the setup-code box (the accent at 0.1),
// the sidebar's current and coming markers (the accent at 0.18, the dimmed colour at 0.12, over the sidebar) and
// the text views (the palette's base).
enum class Surface { window, sidebar, box, accentBox, currentMarker, comingMarker, textView };
inline constexpr Surface surfaces[] = {Surface::window,    Surface::sidebar,       Surface::box,
                                       Surface::accentBox, Surface::currentMarker, Surface::comingMarker,
                                       Surface::textView};

// No text is drawn smaller than this, in logical pixels.
inline constexpr int minimumTextPixels = 11;
// The least contrast of a text against its background (WCAG 2.1 AA for normal text).
inline constexpr double minimumContrast = 4.5;
// The space between the controls of a row when no other is given.
inline constexpr int defaultSpacing = 8;

// The text style in the application's font: title 2 = 17, title 3 = 15, headline = 13 semibold, body = 13,
// callout = 12, caption = 11 (the smallest size that stays legible).
QFont font(Text style);
QFont font(Text style, QFont::Weight weight);
// The monospaced font at the size of a text style (or at a pixel size).
QFont mono(Text style, QFont::Weight weight = QFont::Normal);
QFont monoPixels(int pixelSize, QFont::Weight weight = QFont::Normal);

// sRGB 0.93, 0.36, 0.13: the brand symbol, the sidebar markers, the prominent buttons.
QColor accent();
QColor red();
QColor green();
QColor orange();

// The secondary text colour of a palette: halfway between the text and the window, darkened (or, on a dark
// window, lightened) until it reads on every surface. Opaque.
QColor secondary(const QPalette& palette);
// The dimmed colour that fills and lines are tinted with (the text colour half transparent over the window).
QColor dimmed(const QPalette& palette);
// The opaque colour of a surface in a palette.
QColor surface(Surface surface, const QPalette& palette);
// The WCAG 2.1 contrast ratio of two opaque colours (1 to 21).
double contrast(const QColor& a, const QColor& b);
// colour itself when it has the minimum contrast on every background; otherwise the nearest colour of the same hue,
// darker on light backgrounds and lighter on dark ones, that has it.
QColor readable(const QColor& colour, const QList<QColor>& backgrounds);
// The fill of a prominent button: the accent, darkened until its white text reads on it.
QColor accentFill();
// palette with the secondary text (PlaceholderText) and link colours that read on the wizard's surfaces.
QPalette adapted(QPalette palette);
// c with its opacity multiplied by opacity.
QColor withOpacity(QColor c, double opacity);
QColor color(Tone tone, const QPalette& palette);

// Gives a widget a text style and a tone (the foreground role for the palette tones, a fixed colour otherwise).
void style(QWidget* widget, Text text, Tone tone = Tone::primary);
void style(QWidget* widget, const QFont& font, Tone tone = Tone::primary);
void setTone(QWidget* widget, Tone tone);

// A label in a text style and tone; wrapping labels take as many lines as they need.
QLabel* label(Text text, Tone tone = Tone::primary, QWidget* parent = nullptr);
QLabel* wrappingLabel(Text text, Tone tone = Tone::primary, QWidget* parent = nullptr);
// The vertical layout of owner: its children spacing apart, inset from every edge.
QVBoxLayout* column(QWidget* owner, int spacing, int inset = 0);
// The user can select the label's text with the mouse and copy it.
void makeSelectable(QLabel* label);

// Paints widget's whole area as a rounded box filled with fill, and outlines it 1 pixel wide when outline is valid.
void paintRoundedBox(QWidget* widget, qreal radius, const QColor& fill, const QColor& outline = QColor());
// The text background with the thin secondary outline that framed texts (the log, the licence) sit in.
void paintTextBox(QWidget* widget, qreal radius);

// A push button drawn prominent (filled with the accent); the default look otherwise.
void makeProminent(QWidget* button);

// The application's style: base (the platform's own when null) with push buttons given room around their text.
// Takes base over.
QStyle* wizardStyle(QStyle* base = nullptr);

// The light palette the screenshots are rendered with, whatever the user's appearance; a dark one beside it.
QPalette lightPalette();
QPalette darkPalette();

} // namespace Theme

namespace Theme {
// Spinners and indeterminate bars stop at a fixed phase (the screenshots need the same pixels every time).
void setAnimationsFrozen(bool frozen);
bool animationsFrozen();
} // namespace Theme
