#pragma once

#include "PageView.h"

class WelcomePage : public PageView {
    Q_OBJECT

public:
    explicit WelcomePage(WizardModel& model, QWidget* parent = nullptr);

    void sync() override;
};
