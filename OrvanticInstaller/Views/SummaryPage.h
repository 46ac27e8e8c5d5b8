#pragma once

#include "PageView.h"

#include <QList>

class QGridLayout;
class QLabel;
class QTextEdit;

// What will be done, one row per entry (what the action touches, in the wizard's language), and the exact command
// line of the script that runs, both selectable.
class SummaryPage : public PageView {
    Q_OBJECT

public:
    explicit SummaryPage(WizardModel& model, QWidget* parent = nullptr);

    void sync() override;

    // The most rows a summary has (an install's).
    static constexpr int maxRows = 10;

    // The rows shown, as key and value.
    QList<std::pair<QString, QString>> shownRows() const;
    QTextEdit* valueView(int row) const;
    QTextEdit* commandView() const;
    // The command line shown, as the user copies it.
    QString shownCommand() const;
    QLabel* commandCaption() const { return caption_; }
    QGridLayout* grid() const { return grid_; }

private:
    QGridLayout* grid_;
    QList<QLabel*> keys_;
    QList<QWidget*> values_;
    QLabel* caption_;
    QWidget* command_;
};
