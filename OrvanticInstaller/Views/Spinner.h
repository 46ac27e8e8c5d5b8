#pragma once

#include "AnimatedWidget.h"

// A small indeterminate spinning progress indicator (16 × 16): twelve spokes, one bright, turning while shown.
class Spinner : public AnimatedWidget {
    Q_OBJECT

public:
    explicit Spinner(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {16, 16}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void advance() override;

private:
    int phase_ = 0;
};
