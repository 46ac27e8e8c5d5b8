#pragma once

#include <QBasicTimer>
#include <QElapsedTimer>
#include <QWidget>

// An indeterminate linear progress bar: a segment sweeping along a rounded track while shown.
class BusyBar : public QWidget {
    Q_OBJECT

public:
    explicit BusyBar(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {200, 6}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QBasicTimer timer_;
    QElapsedTimer clock_;
};
