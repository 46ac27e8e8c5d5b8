#pragma once

#include "PageView.h"

class LicensePage : public PageView {
    Q_OBJECT

public:
    explicit LicensePage(WizardModel& model, QWidget* parent = nullptr);

    void sync() override;
};
