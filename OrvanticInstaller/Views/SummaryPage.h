#pragma once

#include "PageView.h"

#include <QList>

class QLabel;

// What will be done, one row per entry (what the action touches, in the wizard's language), and the exact command
// line of the script that runs, both selectable.
class SummaryPage : public PageView {
    Q_OBJECT

public:
    explicit SummaryPage(WizardModel& model, QWidget* parent = nullptr);

    void sync() override;

    // The most rows a summary has (an install's).
    static constexpr int maxRows = 10;

private:
    QList<QLabel*> keys_;
    QList<QWidget*> values_;
    QLabel* caption_;
    QWidget* command_;
};
