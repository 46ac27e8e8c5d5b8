#pragma once

#include "PageView.h"

class Field;
class QLabel;
class QLineEdit;

// The optional first administrator: e-mail address, password, and the password once more (kept by the model
// outside the configuration, so it is never part of a saved one).
class AdminPage : public PageView {
    Q_OBJECT

public:
    explicit AdminPage(WizardModel& model, QWidget* parent = nullptr);

    void sync() override;

private:
    enum Row { email, password, confirm, rowCount };

    QLabel* intro_;
    QLineEdit* edits_[rowCount] = {};
    Field* fields_[rowCount] = {};
};
