/*
 * Paints a rounded track and a segment whose position depends only on the elapsed time, so late or
 * dropped frames do not slow the sweep.
 */
#include "BusyBar.h"

#include "Theme.h"

#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int frameMs = 33;
constexpr qint64 sweepMs = 1600;     // one pass of the segment
constexpr double frozenPhase = 0.35; // where the segment stands when animations are frozen
} // namespace

BusyBar::BusyBar(QWidget* parent) : AnimatedWidget(frameMs, parent) {
    setFixedHeight(6);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void BusyBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = track.height() / 2.0;
    QPainterPath trackPath;
    trackPath.addRoundedRect(track, radius, radius);
    p.fillPath(trackPath, Theme::withOpacity(palette().color(QPalette::WindowText), 0.1));

    const std::optional<qint64> running = runningMs();
    // At 2000 ms the remainder is 400, which gives a phase of 0.25.
    const double phase = running ? double(*running % sweepMs) / sweepMs : frozenPhase;
    const qreal segment = track.width() * 0.3;
    // The segment enters and leaves completely: at a width of 200 it is 59.7 wide and x runs from
    // -59.2 to 199.5, the track's right edge. The clip hides the parts outside.
    const qreal x = track.left() - segment + (track.width() + segment) * phase;
    p.setClipPath(trackPath);
    QPainterPath seg;
    seg.addRoundedRect(QRectF(x, track.top(), segment, track.height()), radius, radius);
    p.fillPath(seg, Theme::accent());
}
