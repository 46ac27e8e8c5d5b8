// What a screen reader and a weak eye get from the wizard: every page in both languages walked through the
// accessibility interface (every focusable control named, with the role of what it is, and the focus reported on
// the control itself), every text large enough, and every text colour of the theme readable on its background in a
// light and a dark palette.
#include "Installation/InstallInfo.h"
#include "ViewTestSupport.h"
#include "Views/Disclosure.h"
#include "Views/Theme.h"

#include <QAbstractSpinBox>
#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTextBrowser>
#include <QTextEdit>
#include <QToolButton>

using namespace ViewTest;

namespace {

bool readOnly(const QWidget* w);

std::optional<QAccessible::Role> expectedRole(const QWidget* w) {
    if (qobject_cast<const QCheckBox*>(w))
        return QAccessible::CheckBox;
    if (qobject_cast<const QRadioButton*>(w))
        return QAccessible::RadioButton;
    if (qobject_cast<const QAbstractButton*>(w))
        return QAccessible::Button;
    if (qobject_cast<const QComboBox*>(w))
        return QAccessible::ComboBox;
    if (qobject_cast<const QAbstractSpinBox*>(w))
        return QAccessible::SpinBox;
    if (qobject_cast<const QLineEdit*>(w) || qobject_cast<const QTextEdit*>(w) ||
        qobject_cast<const QPlainTextEdit*>(w))
        // A read-only text view may also be announced as static text.
        return readOnly(w) && qobject_cast<const QTextBrowser*>(w) ? QAccessible::StaticText
                                                                   : QAccessible::EditableText;
    if (qobject_cast<const QLabel*>(w))
        return QAccessible::StaticText;
    return std::nullopt;
}

bool readOnly(const QWidget* w) {
    if (auto* e = qobject_cast<const QLineEdit*>(w))
        return e->isReadOnly();
    if (auto* e = qobject_cast<const QTextEdit*>(w))
        return e->isReadOnly();
    if (auto* e = qobject_cast<const QPlainTextEdit*>(w))
        return e->isReadOnly();
    return false;
}

// The objects under iface (itself included) that say they have the focus.
void focusedUnder(QAccessibleInterface* iface, QList<QObject*>& found, int depth = 0) {
    if (!iface || depth > 40)
        return;
    // A scroll area's viewport passes its focus on to the area: the toolkit's own part, not a second control.
    if (iface->state().focused && iface->object()->objectName() != QLatin1String("qt_scrollarea_viewport"))
        found << iface->object();
    for (int i = 0; i < iface->childCount(); ++i)
        focusedUnder(iface->child(i), found, depth + 1);
}

QString describe(const QWidget* w) {
    return QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(' ') + w->objectName();
}

} // namespace

class AccessibilityTest : public Window {
protected:
    // Shows each state of each page in turn and checks every focusable control on it.
    void walk(Lang lang) {
        lang_ = lang;
        walkEveryState(
            lang, [this](const char* state) { checkControls(state); },
            [this] {
                view->activateWindow();
                ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
            });
    }

    void checkControls(const char* state) {
        int controls = 0;
        for (QWidget* w : view->findChildren<QWidget*>()) {
            if (!w->isVisible() || w->focusPolicy() == Qt::NoFocus || w->focusProxy())
                continue;
            SCOPED_TRACE(describe(w).toStdString());
            ++controls;
            QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
            ASSERT_NE(iface, nullptr);
            const QString name = iface->text(QAccessible::Name);
            EXPECT_FALSE(name.trimmed().isEmpty()) << "no accessible name";
            const std::optional<QAccessible::Role> role = expectedRole(w);
            ASSERT_TRUE(role) << "a focusable widget of a kind the wizard does not use";
            EXPECT_EQ(iface->role(), *role);
            if (*role == QAccessible::EditableText) {
                EXPECT_EQ(iface->state().readOnly, readOnly(w));
            }
            if (auto* menu = qobject_cast<QComboBox*>(w)) {
                // Announced by its label, its choice as its value.
                EXPECT_NE(name, menu->currentText());
                EXPECT_EQ(iface->text(QAccessible::Value), menu->currentText());
            }
            // A visible label that names the control (its buddy) is what the control is announced by.
            auto* button = qobject_cast<QAbstractButton*>(w);
            if (!(button && !button->text().isEmpty())) {
                for (QLabel* label : view->findChildren<QLabel*>()) {
                    if (label->buddy() == w && label->isVisible()) {
                        EXPECT_TRUE(name.contains(label->text())) << name.toStdString();
                    }
                }
            }

            // The focus is reported on the control itself, nowhere else.
            if (!w->isEnabled())
                continue;
            w->setFocus(Qt::TabFocusReason);
            EXPECT_EQ(QApplication::focusWidget(), w);
            QList<QObject*> focused;
            focusedUnder(QAccessible::queryAccessibleInterface(view.get()), focused);
            EXPECT_EQ(focused, QList<QObject*>({w}));
        }
        EXPECT_GT(controls, 0) << state;

        // No text smaller than the minimum.
        for (QWidget* w : view->findChildren<QWidget*>()) {
            if (w->isVisible()) {
                EXPECT_GE(QFontInfo(w->font()).pixelSize(), Theme::minimumTextPixels) << describe(w).toStdString();
            }
        }

        // Every tooltip and accessible description is in the wizard's language: the port dots' and the
        // disclosures' (shown or announced by any widget, through the accessibility interface too).
        const QSet<QString> english = {QStringLiteral("checking"), QStringLiteral("in use"), QStringLiteral("free"),
                                       QStringLiteral("expanded"), QStringLiteral("collapsed")};
        const QSet<QString> turkish = {QStringLiteral("denetleniyor"), QStringLiteral("kullanımda"),
                                       QStringLiteral("boş"), QStringLiteral("genişletilmiş"),
                                       QStringLiteral("daraltılmış")};
        const QSet<QString>& expected = lang_ == Lang::tr ? turkish : english;
        for (QWidget* w : view->findChildren<QWidget*>()) {
            if (!w->isVisible())
                continue;
            QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
            for (const QString& text : {w->toolTip(), w->accessibleDescription(),
                                        iface ? iface->text(QAccessible::Description) : QString()}) {
                // A field's placeholder is described too: its own text, in the wizard's language already.
                auto* edit = qobject_cast<QLineEdit*>(w);
                if (!text.isEmpty() && !(edit && text == edit->placeholderText())) {
                    EXPECT_TRUE(expected.contains(text)) << describe(w).toStdString() << ": " << text.toStdString();
                    described_.insert(text);
                }
            }
        }
    }

    Lang lang_ = Lang::en;
    QSet<QString> described_;
};

TEST_F(AccessibilityTest, EveryPageInEnglish) {
    walk(Lang::en);
    // The walk met both states of a disclosure and a port's dot.
    EXPECT_TRUE(described_.contains(QStringLiteral("expanded")));
    EXPECT_TRUE(described_.contains(QStringLiteral("collapsed")));
    EXPECT_TRUE(described_.contains(QStringLiteral("free")));
}

TEST_F(AccessibilityTest, EveryPageInTurkish) {
    walk(Lang::tr);
    EXPECT_TRUE(described_.contains(QStringLiteral("genişletilmiş")));
    EXPECT_TRUE(described_.contains(QStringLiteral("daraltılmış")));
    EXPECT_TRUE(described_.contains(QStringLiteral("boş")));
}

TEST(ThemeContrast, EveryTextColourReadsOnItsBackgroundInLightAndDark) {
    const Theme::Tone tones[] = {Theme::Tone::primary, Theme::Tone::secondary, Theme::Tone::red, Theme::Tone::green,
                                 Theme::Tone::orange,  Theme::Tone::accent,    Theme::Tone::link};
    for (const auto& [name, palette] :
         {std::pair{"light", Theme::lightPalette()}, std::pair{"dark", Theme::darkPalette()}}) {
        SCOPED_TRACE(name);
        for (const Theme::Surface surface : Theme::surfaces) {
            const QColor background = Theme::surface(surface, palette);
            EXPECT_EQ(background.alpha(), 255);
            for (const Theme::Tone tone : tones) {
                const QColor text = Theme::color(tone, palette);
                EXPECT_EQ(text.alpha(), 255);
                EXPECT_GE(Theme::contrast(text, background), Theme::minimumContrast)
                    << "tone " << int(tone) << " on surface " << int(surface) << ": " << text.name().toStdString()
                    << " on " << background.name().toStdString();
            }
        }
        // The text views' own text, and the secondary and link colours the palette hands to widgets.
        EXPECT_GE(Theme::contrast(palette.color(QPalette::Text), Theme::surface(Theme::Surface::textView, palette)),
                  Theme::minimumContrast);
        EXPECT_EQ(palette.color(QPalette::PlaceholderText), Theme::secondary(palette));
        EXPECT_EQ(palette.color(QPalette::Link), Theme::color(Theme::Tone::link, palette));
        // The dark palette is dark, the light one light.
        EXPECT_EQ(palette.color(QPalette::Window).lightness() < 128,
                  QString::fromLatin1(name) == QLatin1String("dark"));
    }
    // White text on the prominent buttons.
    EXPECT_GE(Theme::contrast(Qt::white, Theme::accentFill()), Theme::minimumContrast);
}

TEST(ThemeContrast, EveryBoundaryAndStateMarkStandsOutFromWhatIsBesideItInLightAndDark) {
    using Theme::Surface;
    for (const auto& [name, palette] :
         {std::pair{"light", Theme::lightPalette()}, std::pair{"dark", Theme::darkPalette()}}) {
        SCOPED_TRACE(name);
        const QList<QColor> controlSurfaces = Theme::controlSurfaces(palette);
        const QColor sidebar = Theme::surface(Surface::sidebar, palette);
        const QColor base = Theme::surface(Surface::textView, palette);
        const auto plus = [](QList<QColor> list, const QColor& c) {
            list << c;
            return list;
        };
        const Theme::ButtonColours plain = Theme::buttonColours(Theme::ButtonLook::plain, palette);
        const Theme::ButtonColours tinted = Theme::buttonColours(Theme::ButtonLook::tinted, palette);
        const Theme::ButtonColours filled = Theme::buttonColours(Theme::ButtonLook::filled, palette);
        const Theme::MarkerColours done = Theme::markerColours(Theme::Marker::done, palette);
        const Theme::MarkerColours current = Theme::markerColours(Theme::Marker::current, palette);
        const Theme::MarkerColours toCome = Theme::markerColours(Theme::Marker::toCome, palette);
        const Theme::MarkerColours failed = Theme::markerColours(Theme::Marker::failed, palette);
        const Theme::BarColours bar = Theme::barColours(palette);
        const Theme::ScrollColours scroll = Theme::scrollColours(palette);
        const struct {
            const char* what;
            QColor colour;
            QList<QColor> beside;
            double minimum;
        } pairs[] = {
            // Outlines: the surface outside and the field's base inside.
            {"outline of fields, boxes and buttons", Theme::boundary(palette), controlSurfaces,
             Theme::minimumNonTextContrast},
            {"focus ring", Theme::focusRing(palette), controlSurfaces, Theme::minimumNonTextContrast},
            {"check mark, radio dot", Theme::mark(palette), {base}, Theme::minimumNonTextContrast},
            {"arrows", Theme::arrow(palette), plus(controlSurfaces, plain.fill), Theme::minimumNonTextContrast},
            {"plain button's outline", plain.border, plus(controlSurfaces, plain.fill), Theme::minimumNonTextContrast},
            {"plain button's label", plain.label, {plain.fill}, Theme::minimumContrast},
            {"tinted button's outline", tinted.border, plus(controlSurfaces, tinted.fill),
             Theme::minimumNonTextContrast},
            {"tinted button's label", tinted.label, {tinted.fill}, Theme::minimumContrast},
            // The default button: its fill is its boundary, on the window's button row.
            {"default button's fill",
             filled.fill,
             {Theme::surface(Surface::window, palette)},
             Theme::minimumNonTextContrast},
            {"default button's label", filled.label, {filled.fill}, Theme::minimumContrast},
            // The sidebar's markers and their marks.
            {"done marker", done.fill, {sidebar}, Theme::minimumNonTextContrast},
            {"done marker's checkmark", done.ink, {done.fill}, Theme::minimumNonTextContrast},
            {"current marker's ring", current.ring, {sidebar, current.fill}, Theme::minimumNonTextContrast},
            {"current marker's number", current.ink, {current.fill}, Theme::minimumContrast},
            {"coming marker's ring", toCome.ring, {sidebar, toCome.fill}, Theme::minimumNonTextContrast},
            {"coming marker's number", toCome.ink, {toCome.fill}, Theme::minimumContrast},
            {"failed marker", failed.fill, {sidebar}, Theme::minimumNonTextContrast},
            {"failed marker's cross", failed.ink, {failed.fill}, Theme::minimumNonTextContrast},
            // The progress bar: its track's outline on the window, the progress on the track.
            {"progress bar's outline",
             bar.outline,
             {Theme::surface(Surface::window, palette), bar.track},
             Theme::minimumNonTextContrast},
            {"progress", bar.fill, {bar.track}, Theme::minimumNonTextContrast},
            {"scroll bar's handle", scroll.handle, {scroll.groove}, Theme::minimumNonTextContrast},
            // The status symbols of the checks and the port dots, on the page.
            {"green status", Theme::color(Theme::Tone::green, palette), controlSurfaces, Theme::minimumNonTextContrast},
            {"orange status", Theme::color(Theme::Tone::orange, palette), controlSurfaces,
             Theme::minimumNonTextContrast},
            {"red status", Theme::color(Theme::Tone::red, palette), controlSurfaces, Theme::minimumNonTextContrast},
        };
        for (const auto& pair : pairs) {
            ASSERT_TRUE(pair.colour.isValid()) << pair.what;
            EXPECT_EQ(pair.colour.alpha(), 255) << pair.what;
            for (const QColor& neighbour : pair.beside)
                EXPECT_GE(Theme::contrast(pair.colour, neighbour), pair.minimum)
                    << pair.what << ": " << pair.colour.name().toStdString() << " beside "
                    << neighbour.name().toStdString();
        }
        // The default button outweighs a tinted one: it is filled, the tinted one is a tint of the window.
        EXPECT_GT(Theme::contrast(filled.fill, Theme::surface(Surface::window, palette)),
                  Theme::contrast(tinted.fill, Theme::surface(Surface::window, palette)));
    }
}

TEST(ThemeContrast, ContrastIsTheWcagRatio) {
    EXPECT_NEAR(Theme::contrast(Qt::black, Qt::white), 21.0, 1e-9);
    EXPECT_NEAR(Theme::contrast(QColor(0x77, 0x77, 0x77), QColor(0xef, 0xef, 0xef)), 3.9, 0.02);
    EXPECT_NEAR(Theme::contrast(QColor(0x76, 0x76, 0x76), Qt::white), 4.54, 0.01);
    // A colour that reads already stays as it is; one that does not gets darker on light and lighter on dark.
    EXPECT_EQ(Theme::readable(Qt::black, {Qt::white}), QColor(Qt::black));
    const QColor onLight = Theme::readable(QColor(0xff, 0x95, 0x00), {QColor(0xef, 0xef, 0xef)});
    EXPECT_LT(onLight.lightness(), QColor(0xff, 0x95, 0x00).lightness());
    EXPECT_GE(Theme::contrast(onLight, QColor(0xef, 0xef, 0xef)), Theme::minimumContrast);
    const QColor onDark = Theme::readable(QColor(0x80, 0x20, 0x20), {QColor(0x32, 0x32, 0x32)});
    EXPECT_GT(onDark.lightness(), QColor(0x80, 0x20, 0x20).lightness());
    EXPECT_GE(Theme::contrast(onDark, QColor(0x32, 0x32, 0x32)), Theme::minimumContrast);
}

TEST(ThemeContrast, NoTextStyleIsSmallerThanTheMinimum) {
    using Text = Theme::Text;
    for (const Text t : {Text::title2, Text::title3, Text::headline, Text::body, Text::callout, Text::caption}) {
        EXPECT_GE(Theme::font(t).pixelSize(), Theme::minimumTextPixels) << int(t);
        EXPECT_GE(Theme::mono(t).pixelSize(), Theme::minimumTextPixels) << int(t);
    }
}

class PaletteChange : public Window {
protected:
    void TearDown() override {
        QApplication::setPalette(original);
        Window::TearDown();
    }
    QPalette original = QApplication::palette();
};

TEST_F(PaletteChange, WindowTakesReadableSecondaryTextWhenTheSystemTurnsDark) {
    openPlain();
    // A system palette whose own dimmed text is far too faint on its window.
    QPalette dark = Theme::darkPalette();
    dark.setColor(QPalette::PlaceholderText, QColor(0x50, 0x50, 0x50));
    dark.setColor(QPalette::Link, QColor(0x20, 0x30, 0x80));
    QApplication::setPalette(dark);
    settle();
    QLabel* hint = page()->findChild<QLabel*>(QStringLiteral("langHint"));
    ASSERT_NE(hint, nullptr);
    const QColor shown = hint->palette().color(hint->foregroundRole());
    EXPECT_EQ(shown, Theme::secondary(dark));
    EXPECT_GE(Theme::contrast(shown, dark.color(QPalette::Window)), Theme::minimumContrast);
    EXPECT_EQ(view->palette().color(QPalette::Link), Theme::color(Theme::Tone::link, dark));
}
