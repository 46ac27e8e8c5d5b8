#pragma once

#include "PageView.h"

class Disclosure;
class LogView;
class QLabel;
class QSpacerItem;
class QVBoxLayout;

// While the install script runs: the current step, an indeterminate bar, a hint, and the live log under "Details".
//
// Its sync runs once per batch of the script's lines, so it only writes what changed: the log view appends the new
// lines at its end.
class ProgressPage : public PageView {
    Q_OBJECT

public:
    explicit ProgressPage(WizardModel& model, QWidget* parent = nullptr);

    void sync() override;

    LogView* log() const { return log_; }
    Disclosure* details() const { return details_; }

private:
    QLabel* step_;
    QLabel* hint_;
    LogView* log_;
    Disclosure* details_;
    QVBoxLayout* column_;
    QSpacerItem* below_;
};
