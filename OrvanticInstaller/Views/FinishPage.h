#pragma once

#include "PageView.h"

class FinishPage : public PageView {
    Q_OBJECT

public:
    explicit FinishPage(WizardModel& model, QWidget* parent = nullptr);

    void sync() override;
};
