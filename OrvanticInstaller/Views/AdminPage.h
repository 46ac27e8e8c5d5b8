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

    enum Row { email, password, confirm, rowCount };
    Field* field(Row row) const { return fields_[row]; }
    QLineEdit* edit(Row row) const { return edits_[row]; }

private:
    QLabel* intro_;
    QLineEdit* edits_[rowCount] = {};
    Field* fields_[rowCount] = {};
};
