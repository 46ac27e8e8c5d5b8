/*
 * Draws a sidebar row: a round marker that StepMarker paints by hand, and the page's title beside
 * it. StepRow::set() is the one way to change a row; it passes the state to the marker and picks
 * the title's weight and tone from the same state, so the two agree. The marker holds the state,
 * and StepRow::marker() reads it back from there.
 */
#include "StepRow.h"

#include "Bind.h"
#include "Symbols.h"
#include "Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

// The 20 × 20 circle of a sidebar row: a checkmark when done, the number otherwise.
class StepMarker : public QWidget {
public:
    StepMarker(int number, QWidget* parent = nullptr) : QWidget(parent), number_(number) { setFixedSize(20, 20); }

    // Repaints only on a real change, so set() can be called at every refresh.
    void setMarker(StepRow::Marker marker) {
        if (marker_ == marker)
            return;
        marker_ = marker;
        update();
    }
    StepRow::Marker marker() const { return marker_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box(0, 0, 20, 20);
        const Theme::MarkerColours colours = Theme::markerColours(marker_, palette());
        // The symbol brings its own circle, so this state returns before the filled circle is
        // drawn.
        if (marker_ == StepRow::Marker::failed) {
            // The checks page's error mark: the red cross in its circle.
            Symbols::paint(p, QStringLiteral("xmark.circle.fill"), box, colours.fill);
            return;
        }
        p.setPen(Qt::NoPen);
        p.setBrush(colours.fill);
        p.drawEllipse(box);
        // An invalid ring colour means that this state has no ring.
        if (colours.ring.isValid()) {
            // A ring along the circle's edge, so the marker stands out from the sidebar.
            p.setPen(QPen(colours.ring, 1.5));
            p.setBrush(Qt::NoBrush);
            // The pen is centred on the path, so the circle is drawn in by half its 1.5 width. The
            // stroke then covers 0 to 1.5 from the edge; without the inset its outer half would be
            // cut off by the widget.
            p.drawEllipse(box.adjusted(0.75, 0.75, -0.75, -0.75));
        }
        if (marker_ == StepRow::Marker::done) {
            // Five in from each side leaves a 10 × 10 checkmark in the middle of the circle.
            Symbols::paint(p, QStringLiteral("checkmark"), box.adjusted(5, 5, -5, -5), colours.ink);
            return;
        }
        p.setFont(Theme::font(Theme::Text::caption, QFont::DemiBold));
        p.setPen(colours.ink);
        p.drawText(box, Qt::AlignCenter, QString::number(number_));
    }

private:
    int number_;
    StepRow::Marker marker_ = StepRow::Marker::toCome;
};

StepRow::StepRow(int number, QWidget* parent)
    : QWidget(parent), marker_(new StepMarker(number)), title_(Theme::label(Theme::Text::callout)) {
    title_->setObjectName(QStringLiteral("title"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(Theme::Space::related);
    row->addWidget(marker_);
    row->addWidget(title_, 1);
}

void StepRow::set(Marker marker, const QString& title) {
    marker_->setMarker(marker);
    Bind::text(title_, title);
    // Set on every call, so a row that stops being current loses its bold again.
    title_->setFont(Theme::font(Theme::Text::callout, marker == Marker::current ? QFont::DemiBold : QFont::Normal));
    Theme::setTone(title_, marker == Marker::toCome ? Theme::Tone::secondary : Theme::Tone::primary);
}

StepRow::Marker StepRow::marker() const {
    return marker_->marker();
}
