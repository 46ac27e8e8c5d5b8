#include "BusyBar.h"

#include "Theme.h"

#include <QPainter>
#include <QPainterPath>
#include <QTimerEvent>

namespace {
constexpr int frameMs = 33;
constexpr qint64 sweepMs = 1600;     // one pass of the segment
constexpr double frozenPhase = 0.35; // where the segment stands when animations are frozen
} // namespace

BusyBar::BusyBar(QWidget* parent) : QWidget(parent) {
    setFixedHeight(6);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void BusyBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = track.height() / 2.0;
    QPainterPath trackPath;
    trackPath.addRoundedRect(track, radius, radius);
    p.fillPath(trackPath, Theme::withOpacity(palette().color(QPalette::WindowText), 0.1));

    const double phase =
        Theme::animationsFrozen() || !clock_.isValid() ? frozenPhase : double(clock_.elapsed() % sweepMs) / sweepMs;
    const qreal segment = track.width() * 0.3;
    const qreal x = track.left() - segment + (track.width() + segment) * phase;
    p.setClipPath(trackPath);
    QPainterPath seg;
    seg.addRoundedRect(QRectF(x, track.top(), segment, track.height()), radius, radius);
    p.fillPath(seg, Theme::accent());
}

void BusyBar::timerEvent(QTimerEvent* event) {
    if (event->timerId() != timer_.timerId())
        return QWidget::timerEvent(event);
    update();
}

void BusyBar::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (Theme::animationsFrozen())
        return;
    clock_.start();
    timer_.start(frameMs, this);
}

void BusyBar::hideEvent(QHideEvent* event) {
    timer_.stop();
    QWidget::hideEvent(event);
}
