// What the wizard's style paints, measured on the pixels: each control rendered with the style the screenshots use
// (the wizard's over Fusion), in the light and the dark palette, and the colour of its outline, its state mark and
// its fill read back and held against the colour beside it.
#include "ViewTestSupport.h"
#include "Views/BusyBar.h"
#include "Views/StepRow.h"
#include "Views/Theme.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyleFactory>
#include <QStyleOptionButton>

using namespace ViewTest;

namespace {

// The contrast of the first pixel that differs from the background, walking from outside the rectangle inwards
// along its middle row: the outline a control draws at its left edge.
double edgeContrast(const QImage& image, const QRect& r, const QColor& background) {
    // The middle row keeps clear of rounded corners, where the first differing pixel would lie
    // further in.
    const int y = r.center().y();
    // Starts two pixels outside the rectangle, to catch an outline drawn at its very edge, but not
    // left of the image. A rectangle at 9 is walked from 7, one at 1 from 0.
    for (int x = std::max(0, r.left() - 2); x <= r.center().x(); ++x) {
        // The comparison is exact, so the caller must pass the very colour that was painted around
        // the control. A slightly different one would count as an outline at the first step.
        const QColor c = image.pixelColor(x, y);
        if (c != background)
            return Theme::contrast(c, background);
    }
    // The contrast of a colour with itself: a control without any visible edge yields 1 and fails
    // the minimum.
    return 1;
}

// The pixel inside r that stands out most from the background: a check mark, a radio button's dot.
double markContrast(const QImage& image, const QRect& r, const QColor& background) {
    double best = 1;
    // Leaves out two pixels on each side, because the indicator's own outline would otherwise be
    // taken for the mark.
    for (int y = r.top() + 2; y <= r.bottom() - 2; ++y)
        for (int x = r.left() + 2; x <= r.right() - 2; ++x)
            best = std::max(best, Theme::contrast(image.pixelColor(x, y), background));
    return best;
}

// The wizard's sidebar: its rows' markers stand on it.
class SidebarSurface : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // Fills with the same Theme::surface colour that the test later passes as the background, so
    // that the walk towards a marker starts on an exact match.
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(rect(), Theme::surface(Theme::Surface::sidebar, palette()));
    }
};

// Runs each test once per palette name. The style and palette are set for the whole application
// before the test body creates its widgets, and put back after those widgets are gone.
class ControlContrast : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        // Saved before the style changes, since a new style may bring a palette of its own. For
        // the same reason the palette under test is set after the style.
        originalPalette = QApplication::palette();
        // The application takes ownership of the style, so nothing here deletes it; the setStyle
        // in TearDown replaces it.
        QApplication::setStyle(Theme::wizardStyle(QStyleFactory::create(QStringLiteral("Fusion"))));
        palette =
            QString::fromLatin1(GetParam()) == QLatin1String("dark") ? Theme::darkPalette() : Theme::lightPalette();
        QApplication::setPalette(palette);
    }
    void TearDown() override {
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        QApplication::setPalette(originalPalette);
    }

    QPalette originalPalette;
    // Also read by the tests for the expected background colours, so it must be the palette the
    // application was given.
    QPalette palette;
};

} // namespace

TEST_P(ControlContrast, OutlinesMarksAndTheDefaultButtonStandOut) {
    QWidget window;
    window.setAutoFillBackground(true);
    auto* row = new QHBoxLayout(&window);
    // The controls are created without a parent. Adding them to the layout makes them children of
    // the window, which deletes them when it leaves the scope.
    auto* edit = new QLineEdit;
    // A second text field, so that the focus ring and the plain outline can be measured in one
    // picture.
    auto* focused = new QLineEdit;
    auto* spin = new QSpinBox;
    auto* combo = new QComboBox;
    combo->addItem(QStringLiteral("English"));
    auto* unchecked = new QCheckBox;
    auto* checked = new QCheckBox;
    checked->setChecked(true);
    auto* radio = new QRadioButton;
    auto* chosen = new QRadioButton;
    // Radio buttons with the same parent exclude one another. Taken out of that group, this one
    // keeps its dot whatever happens to its neighbour.
    chosen->setAutoExclusive(false);
    chosen->setChecked(true);
    auto* plain = new QPushButton(QStringLiteral("Back"));
    auto* tinted = new QPushButton(QStringLiteral("Open"));
    Theme::makeProminent(tinted);
    auto* forward = new QPushButton(QStringLiteral("Continue"));
    forward->setDefault(true);
    for (QWidget* w : std::initializer_list<QWidget*>{focused, edit, spin, combo, unchecked, checked, radio, chosen,
                                                      plain, tinted, forward})
        row->addWidget(w);
    window.show();
    // Focus is given once the window is shown, and with the reason of the Tab key, as for a
    // keyboard user. settle() then lets the ring be painted before the picture is taken.
    focused->setFocus(Qt::TabFocusReason);
    settle();
    const QImage image = window.grab().toImage();
    const QColor background = palette.color(QPalette::Window);
    const QColor base = palette.color(QPalette::Base);
    // Turns a rectangle in a widget's coordinates into the window's, which are used directly as
    // pixel positions in the image. That fits a device pixel ratio of 1.
    const auto within = [&window](QWidget* w, const QRect& r) { return r.translated(w->mapTo(&window, QPoint())); };

    // Asks the style where it puts the box or circle, as the widget's own rectangle also covers
    // the space for a label.
    const auto indicator = [&](QAbstractButton* b, QStyle::SubElement element) {
        QStyleOptionButton option;
        option.initFrom(b);
        return within(b, b->style()->subElementRect(element, &option, b));
    };
    // Outlines are held against the Window colour, which surrounds the controls, and marks against
    // Base, which fills the indicators. The default button is sampled four pixels in from its left
    // edge at half height, inside the outline and left of the centred label.
    const struct {
        const char* what;
        double ratio;
        double minimum;
    } measured[] = {
        {"focus ring", edgeContrast(image, within(focused, focused->rect()), background), 3},
        {"text field outline", edgeContrast(image, within(edit, edit->rect()), background), 3},
        {"spin box outline", edgeContrast(image, within(spin, spin->rect()), background), 3},
        {"combo box outline", edgeContrast(image, within(combo, combo->rect()), background), 3},
        {"check box outline", edgeContrast(image, indicator(unchecked, QStyle::SE_CheckBoxIndicator), background), 3},
        {"check mark", markContrast(image, indicator(checked, QStyle::SE_CheckBoxIndicator), base), 3},
        {"radio button outline", edgeContrast(image, indicator(radio, QStyle::SE_RadioButtonIndicator), background), 3},
        {"radio button dot", markContrast(image, indicator(chosen, QStyle::SE_RadioButtonIndicator), base), 3},
        {"button outline", edgeContrast(image, within(plain, plain->rect()), background), 3},
        {"tinted button outline", edgeContrast(image, within(tinted, tinted->rect()), background), 3},
        {"default button fill",
         Theme::contrast(
             image.pixelColor(within(forward, forward->rect()).topLeft() + QPoint(4, forward->height() / 2)),
             background),
         3},
    };
    // EXPECT does not stop the loop, so one weak control does not hide the figures of the others.
    for (const auto& m : measured) {
        EXPECT_GE(m.ratio, m.minimum) << m.what;
        // The figures, for the test's XML report.
        RecordProperty(m.what, QString::number(m.ratio, 'f', 2).toStdString());
    }
}

// Applies to the whole suite, so the test below also runs with both palettes.
INSTANTIATE_TEST_SUITE_P(Palettes, ControlContrast, ::testing::Values("light", "dark"));

TEST_P(ControlContrast, SidebarMarkersAndTheProgressBarStandOut) {
    SidebarSurface sidebar;
    auto* column = new QVBoxLayout(&sidebar);
    // In the same order as the names further down, which label the results by index.
    const StepRow::Marker markers[] = {StepRow::Marker::done, StepRow::Marker::current, StepRow::Marker::toCome,
                                       StepRow::Marker::failed};
    QList<StepRow*> rows;
    for (int i = 0; i < 4; ++i) {
        auto* row = new StepRow(i + 1);
        row->set(markers[i], QStringLiteral("Step"));
        column->addWidget(row);
        rows << row;
    }
    sidebar.show();
    settle();
    const QImage image = sidebar.grab().toImage();
    // Computed from the fixture's palette, while the sidebar paints with its own; both come from
    // the palette set in SetUp.
    const QColor behind = Theme::surface(Theme::Surface::sidebar, palette);
    const char* names[] = {"done marker", "current marker", "coming marker", "failed marker"};
    for (int i = 0; i < 4; ++i) {
        // Only the 20 by 20 square at the row's top left, where the marker stands. Its middle row
        // is nine pixels down, and the walk ends before it could reach the step's text.
        const QRect marker(rows[i]->mapTo(&sidebar, QPoint()), QSize(20, 20));
        const double ratio = edgeContrast(image, marker, behind);
        EXPECT_GE(ratio, Theme::minimumNonTextContrast) << names[i];
        RecordProperty(names[i], QString::number(ratio, 'f', 2).toStdString());
    }

    QWidget window;
    window.setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(&window);
    auto* bar = new BusyBar;
    // Half full, so that the two samples below fall on different sides: on a track 280 wide they
    // lie at 70 and 210, with the border at 140.
    bar->setFraction(0.5);
    layout->addWidget(bar);
    window.resize(300, 40);
    window.show();
    settle();
    const QImage shot = window.grab().toImage();
    const QRect track(bar->mapTo(&window, QPoint()), bar->size());
    const int y = track.center().y();
    const double outline = edgeContrast(shot, track, palette.color(QPalette::Window));
    // Compares the bar with its own track, not with the window: progress has to be readable within
    // the bar.
    const double progress = Theme::contrast(shot.pixelColor(track.left() + track.width() / 4, y),
                                            shot.pixelColor(track.left() + track.width() * 3 / 4, y));
    EXPECT_GE(outline, Theme::minimumNonTextContrast) << "progress bar's outline";
    EXPECT_GE(progress, Theme::minimumNonTextContrast) << "progress on its track";
    RecordProperty("progress bar outline", QString::number(outline, 'f', 2).toStdString());
    RecordProperty("progress on its track", QString::number(progress, 'f', 2).toStdString());
}
