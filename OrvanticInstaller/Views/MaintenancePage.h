#pragma once

#include "PageView.h"

class LangPicker;
class QButtonGroup;
class QLabel;
class QAbstractButton;
class QRadioButton;

// Takes the place of the install flow when the folder holds an installation: shows it and lets the user update,
// repair or uninstall it (keeping or deleting the data), or go back to a fresh install elsewhere.
class MaintenancePage : public PageView {
    Q_OBJECT

public:
    explicit MaintenancePage(WizardModel& model, QWidget* parent = nullptr);

    void sync() override;

private:
    QRadioButton* actionButton(Action action) const;

    QLabel* heading_;
    QLabel* folder_;
    QLabel* dirProblem_;
    QButtonGroup* actions_;
    QRadioButton* update_;
    QRadioButton* repair_;
    QRadioButton* uninstall_;
    QWidget* data_;
    QLabel* dataLabel_;
    QButtonGroup* keep_;
    QRadioButton* keepData_;
    QRadioButton* deleteData_;
    LangPicker* picker_;
    QAbstractButton* newInstall_;
};
