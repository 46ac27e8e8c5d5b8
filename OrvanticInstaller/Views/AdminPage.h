#pragma once

#include "PageView.h"

class AdminPage : public PageView {
    Q_OBJECT

public:
    explicit AdminPage(WizardModel& model, QWidget* parent = nullptr);

    void sync() override;
};
