#pragma once

#include <QBasicTimer>
#include <QElapsedTimer>
#include <QWidget>

#include <optional>

// A widget that repaints itself on a timer while it is shown, unless animations are frozen (Theme): the subclass
// paints the current frame and may step its own state in advance().
class AnimatedWidget : public QWidget {
    Q_OBJECT

protected:
    AnimatedWidget(int frameMs, QWidget* parent);

    // Called on every frame before the repaint.
    virtual void advance() {}
    // Milliseconds since the animation last started; absent while frozen or before the widget was first shown.
    std::optional<qint64> runningMs() const;
    // Whether the widget repaints itself on its timer while shown (it does unless told otherwise).
    void setAnimated(bool animated);

    void timerEvent(QTimerEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void startFrames();

    const int frameMs_;
    bool animated_ = true;
    QBasicTimer timer_;
    QElapsedTimer clock_;
};
