#pragma once

#include "PageView.h"

class QLabel;
class QLineEdit;
class QPushButton;
class Spinner;

// Where to install: the folder field (edited as typed) with "Choose…", the folder's problem, a note when the folder
// holds other files, and, when the folder already holds an installation, the way over to its maintenance. What is
// in the folder is the model's to look at (WizardModel::folder); the page only shows it.
class FolderPage : public PageView {
    Q_OBJECT

public:
    explicit FolderPage(WizardModel& model, QWidget* parent = nullptr);

    void sync() override;

private:
    // The installation the model found in the folder being shown, while the "existing" problem is shown.
    std::optional<ExistingInstall> installationInFolder() const;

    QLabel* intro_;
    QLineEdit* folder_;
    QPushButton* choose_;
    Spinner* spinner_; // turning while the folder is being looked at
    QLabel* dirProblem_;
    QLabel* existingProblem_;
    QLabel* othersNote_;
    QPushButton* maintenance_;
    QLabel* footer_;
};
