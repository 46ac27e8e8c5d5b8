#pragma once

#include <QColor>
#include <QFont>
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
enum class Tone { primary, secondary, red, green, orange, accent };

// The text style in the application's font: title 2 = 17, title 3 = 15, headline = 13 semibold, body = 13,
// callout = 12, caption = 10.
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

// The secondary text colour of a palette (the text colour, half transparent).
QColor secondary(const QPalette& palette);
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

// The light palette the screenshots are rendered with, whatever the user's appearance.
QPalette lightPalette();

} // namespace Theme

namespace Theme {
// Spinners and indeterminate bars stop at a fixed phase (the screenshots need the same pixels every time).
void setAnimationsFrozen(bool frozen);
bool animationsFrozen();
} // namespace Theme
