#pragma once

#include "PageView.h"

class BusyBar;
class Disclosure;
class LogView;
class QLabel;
class QSpacerItem;
class QVBoxLayout;

// While the install script runs: the current step and, when the script counts its steps, which step of how many it
// is; a bar that moves by steps then (a sweeping one otherwise); a hint with the time the run has taken so far; and
// the live log under "Details".
//
// Its sync runs once per batch of the script's lines, so it only writes what changed: the log view appends the new
// lines at its end.
class ProgressPage : public PageView {
    Q_OBJECT

public:
    explicit ProgressPage(WizardModel& model, QWidget* parent = nullptr);

    void sync() override;

    // "Step 3 of 7" / "Adım 3/7".
    static QString countText(const LogParser::StepCount& count, Lang lang);
    // The elapsed time as minutes and seconds, "m:ss" ("0:05", "12:34", "75:00").
    static QString minutesAndSeconds(int seconds);

private:
    QLabel* step_;
    QLabel* count_;
    BusyBar* bar_;
    QLabel* hint_;
    QLabel* elapsed_;
    LogView* log_;
    Disclosure* details_;
    QVBoxLayout* column_;
    QSpacerItem* below_;
};
