#include "BusyBar.h"

#include "Theme.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {
constexpr int frameMs = 33;
constexpr qint64 sweepMs = 1600;     // one pass of the segment
constexpr double frozenPhase = 0.35; // where the segment stands when animations are frozen
} // namespace

BusyBar::BusyBar(QWidget* parent) : AnimatedWidget(frameMs, parent) {
    setFixedHeight(height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void BusyBar::setFraction(std::optional<double> fraction) {
    if (fraction)
        fraction = std::clamp(*fraction, 0.0, 1.0);
    if (fraction == fraction_)
        return;
    fraction_ = fraction;
    // A known share stands still: only the sweeping segment needs the frames.
    setAnimated(!fraction_);
    update();
}

void BusyBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Theme::BarColours colours = Theme::barColours(palette());
    const QRectF outer = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = outer.height() / 2.0;
    p.setPen(QPen(colours.outline, 1.0));
    p.setBrush(colours.track);
    p.drawRoundedRect(outer, radius, radius);

    // The progress inside the outline.
    const QRectF track = QRectF(rect()).adjusted(1, 1, -1, -1);
    const qreal inner = track.height() / 2.0;
    QPainterPath trackPath;
    trackPath.addRoundedRect(track, inner, inner);
    p.setClipPath(trackPath);
    p.setPen(Qt::NoPen);
    QRectF part;
    if (fraction_) {
        part = QRectF(track.left(), track.top(), track.width() * *fraction_, track.height());
    } else {
        // Steps the animation: the segment's place follows the time since it started (or a fixed phase).
        const std::optional<qint64> running = runningMs();
        const double phase = running ? double(*running % sweepMs) / sweepMs : frozenPhase;
        const qreal segment = track.width() * 0.3;
        part = QRectF(track.left() - segment + (track.width() + segment) * phase, track.top(), segment, track.height());
    }
    if (part.width() <= 0)
        return;
    QPainterPath fill;
    fill.addRoundedRect(part, inner, inner);
    p.fillPath(fill, colours.fill);
}
