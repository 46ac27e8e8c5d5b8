#pragma once

#include "AnimatedWidget.h"

#include <optional>

// A linear progress bar on an outlined, rounded track: filled to a fraction when the progress is known, and
// otherwise a segment sweeping along it while shown.
class BusyBar : public AnimatedWidget {
    Q_OBJECT

public:
    explicit BusyBar(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {200, height}; }

    // The share of the work done, from 0 to 1; absent when it is not known (the sweeping segment).
    void setFraction(std::optional<double> fraction);
    std::optional<double> fraction() const { return fraction_; }

    static constexpr int height = 8;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<double> fraction_;
};
