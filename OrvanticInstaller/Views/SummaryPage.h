#pragma once

#include "PageView.h"

class SummaryPage : public PageView {
    Q_OBJECT

public:
    explicit SummaryPage(WizardModel& model, QWidget* parent = nullptr);

    void sync() override;
};
