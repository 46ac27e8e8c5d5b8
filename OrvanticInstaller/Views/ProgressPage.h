#pragma once

#include "PageView.h"

class ProgressPage : public PageView {
    Q_OBJECT

public:
    explicit ProgressPage(WizardModel& model, QWidget* parent = nullptr);

    void sync() override;
};
