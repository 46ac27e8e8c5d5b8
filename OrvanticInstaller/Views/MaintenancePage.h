#pragma once

#include "PageView.h"

class MaintenancePage : public PageView {
    Q_OBJECT

public:
    explicit MaintenancePage(WizardModel& model, QWidget* parent = nullptr);

    void sync() override;
};
