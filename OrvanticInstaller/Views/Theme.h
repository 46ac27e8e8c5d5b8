#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QPalette>

class QLabel;
class QPainter;
class QRectF;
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
// The least contrast of a control's boundary and of a state's mark against the colours beside them (WCAG 2.1,
// non-text contrast): outlines, check marks, the focus ring, the sidebar's markers, the progress bar.
inline constexpr double minimumNonTextContrast = 3.0;

// The window's one spacing scale, in logical pixels: every gap between neighbours, every inset of a box and every
// margin is one of these. Where a column lines up with a fixed width (the labels of a form, the symbols of the
// checks), its indent is that width and one step of the scale.
namespace Space {
inline constexpr int tight = 4;   // within one item: a caption and what it names, a text and its link
inline constexpr int related = 8; // neighbours: buttons side by side, a symbol and its text, the rows of a list
inline constexpr int group = 12;  // the parts of a page; the inset of a box
inline constexpr int margin = 20; // the window's margins: around the sidebar, the page and the button row
} // namespace Space
inline constexpr int spacingScale[] = {Space::tight, Space::related, Space::group, Space::margin};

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
// colour itself when it has the contrast minimum (the text contrast unless given) on every background; otherwise
// the nearest colour of the same hue, darker on light backgrounds and lighter on dark ones, that has it.
QColor readable(const QColor& colour, const QList<QColor>& backgrounds, double minimum = minimumContrast);
// The accent, darkened until white text reads on it.
QColor accentFill();
// palette with the secondary text (PlaceholderText) and link colours that read on the wizard's surfaces.
QPalette adapted(QPalette palette);
// c with its opacity multiplied by opacity.
QColor withOpacity(QColor c, double opacity);
QColor color(Tone tone, const QPalette& palette);

// ---- What the wizard paints besides text: every colour has the non-text contrast against its neighbours --------
// The surfaces controls stand on: the window, the boxes, the setup-code box, and the text views' base inside them.
QList<QColor> controlSurfaces(const QPalette& palette);
// The outline of text fields, spin and combo boxes, check boxes, radio buttons, push buttons, text views and the
// progress bar's track: the dimmed colour, deepened until it stands out from every control surface.
QColor boundary(const QPalette& palette);
// The ring around the control with the keyboard focus: the palette's highlight, deepened likewise.
QColor focusRing(const QPalette& palette);
// Check marks and the dot of a chosen radio button, on the base of their box.
QColor mark(const QPalette& palette);
// The arrows the wizard's style draws: the disclosures' and the scroll bars'.
QColor arrow(const QPalette& palette);

// How a push button is drawn: plain, tinted with the accent (a prominent button inside a page), or filled with it
// (the window's default button).
enum class ButtonLook { plain, tinted, filled };
struct ButtonColours {
    QColor fill;
    QColor border;
    QColor label;
};
// On the window's surfaces; for filled, a label that reads on the fill and a fill that stands out from the window.
ButtonColours buttonColours(ButtonLook look, const QPalette& palette);
// The look a button is drawn with: filled while it is the enabled default button, tinted when made prominent.
ButtonLook buttonLook(const QWidget* button, bool isDefault, bool enabled);

// The sidebar's marker of a step, on the sidebar: a filled circle with a checkmark (done), a ring around the
// number (current, to come), the red circle with its cross cut out (the failed step).
enum class Marker { done, current, toCome, failed };
struct MarkerColours {
    QColor fill;
    QColor ring; // invalid: no ring
    QColor ink;  // the number or the checkmark
};
MarkerColours markerColours(Marker marker, const QPalette& palette);

// The progress bar: its track (inside and outline) and the part that shows the progress.
struct BarColours {
    QColor track;
    QColor outline;
    QColor fill;
};
BarColours barColours(const QPalette& palette);

// The scroll bars: the groove and the handle on it.
struct ScrollColours {
    QColor groove;
    QColor handle;
};
ScrollColours scrollColours(const QPalette& palette);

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
// The text background inside the boundary outline that framed texts (the log, the licence, the details) sit in.
void paintTextBox(QWidget* widget, qreal radius);
// The focus ring, 2 pixels wide, along the inside of rect.
void paintFocusRing(QPainter& painter, const QRectF& rect, qreal radius, const QPalette& palette);

// A push button that stands out on its page (tinted with the accent), below the window's default button, which is
// filled with it.
void makeProminent(QWidget* button);

// The application's style: base (the platform's own when null) with push buttons given room around their text, the
// default button filled with the accent and prominent buttons tinted with it. Over Fusion (the style of the
// screenshots and of Linux) it also draws the outlines, marks, arrows, scroll bars and focus rings in the colours
// above; over a platform's own style those stay the platform's. Takes base over.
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
