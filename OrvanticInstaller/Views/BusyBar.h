#pragma once

#include "AnimatedWidget.h"

// An indeterminate linear progress bar: a segment sweeping along a rounded track while shown.
class BusyBar : public AnimatedWidget {
    Q_OBJECT

public:
    explicit BusyBar(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {200, 6}; }

protected:
    void paintEvent(QPaintEvent* event) override;
};
