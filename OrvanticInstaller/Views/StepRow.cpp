/*
 * Shows one sidebar step as a painted marker with its title beside it. set() is the single way to
 * change a row: it hands the marker to StepMarker and derives the title's weight and tone from the
 * same value, so the two cannot disagree. The row keeps no copy of either, and its getters read
 * them back from the child widgets.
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
    // The number is fixed for the life of the marker; it is kept but not drawn while the step is
    // done or failed.
    StepMarker(int number, QWidget* parent = nullptr) : QWidget(parent), number_(number) { setFixedSize(20, 20); }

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
        // This symbol brings its own circle, so the marker is finished here, before a fill and an
        // ink are chosen.
        if (marker_ == StepRow::Marker::failed) {
            // The checks page's error mark: the red cross in its circle.
            Symbols::paint(p, QStringLiteral("xmark.circle.fill"), box, Theme::color(Theme::Tone::red, palette()));
            return;
        }
        QColor fill, ink;
        switch (marker_) {
        case StepRow::Marker::done:
            fill = Theme::accent();
            ink = Qt::white;
            break;
        case StepRow::Marker::current:
            fill = Theme::surface(Theme::Surface::currentMarker, palette());
            ink = Theme::color(Theme::Tone::accent, palette());
            break;
        case StepRow::Marker::toCome:
        // A failed marker has already returned above; the label is here so that the switch names
        // each value of the enum.
        case StepRow::Marker::failed:
            fill = Theme::surface(Theme::Surface::comingMarker, palette());
            ink = Theme::secondary(palette());
            break;
        }
        // The circle has no outline. The pen is set again before the number is drawn, as text is
        // drawn with the pen.
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawEllipse(box);
        if (marker_ == StepRow::Marker::done) {
            // Five off each side leaves the checkmark a 10 × 10 square in the middle of the
            // circle.
            Symbols::paint(p, QStringLiteral("checkmark"), box.adjusted(5, 5, -5, -5), ink);
            return;
        }
        p.setFont(Theme::font(Theme::Text::caption, QFont::DemiBold));
        p.setPen(ink);
        p.drawText(box, Qt::AlignCenter, QString::number(number_));
    }

private:
    int number_;
    StepRow::Marker marker_ = StepRow::Marker::toCome;
};

StepRow::StepRow(int number, QWidget* parent)
    : QWidget(parent), marker_(new StepMarker(number)), title_(Theme::label(Theme::Text::callout)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(marker_);
    row->addWidget(title_, 1);
}

void StepRow::set(Marker marker, const QString& title) {
    marker_->setMarker(marker);
    Bind::text(title_, title);
    // Font and tone are set on each call, since a row that stops being current must lose its bold
    // title again. A failed step gets the normal weight and the primary tone, like one that is
    // done.
    title_->setFont(Theme::font(Theme::Text::callout, marker == Marker::current ? QFont::DemiBold : QFont::Normal));
    Theme::setTone(title_, marker == Marker::toCome ? Theme::Tone::secondary : Theme::Tone::primary);
}

StepRow::Marker StepRow::marker() const {
    return marker_->marker();
}

QString StepRow::title() const {
    return title_->text();
}
