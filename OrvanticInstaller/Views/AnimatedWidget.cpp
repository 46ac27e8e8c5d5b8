/*
 * Drives a repaint every frameMs_ milliseconds while the widget is shown and animated. Showing it
 * starts the clock and the timer, hiding it stops the timer, and each tick steps the subclass
 * before repainting.
 */
#include "AnimatedWidget.h"

#include "Theme.h"

#include <QTimerEvent>

AnimatedWidget::AnimatedWidget(int frameMs, QWidget* parent) : QWidget(parent), frameMs_(frameMs) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

std::optional<qint64> AnimatedWidget::runningMs() const {
    if (Theme::animationsFrozen() || !clock_.isValid())
        return std::nullopt;
    return clock_.elapsed();
}

void AnimatedWidget::timerEvent(QTimerEvent* event) {
    if (event->timerId() != timer_.timerId())
        return QWidget::timerEvent(event);
    advance();
    update();
}

void AnimatedWidget::setAnimated(bool animated) {
    if (animated_ == animated)
        return;
    animated_ = animated;
    if (!animated)
        timer_.stop();
    else if (isVisible())
        startFrames();
}

void AnimatedWidget::startFrames() {
    if (Theme::animationsFrozen() || !animated_)
        return;
    // Restarts the elapsed time at zero, so a widget shown again begins its animation afresh.
    clock_.start();
    timer_.start(frameMs_, this);
}

void AnimatedWidget::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    startFrames();
}

void AnimatedWidget::hideEvent(QHideEvent* event) {
    timer_.stop();
    QWidget::hideEvent(event);
}
