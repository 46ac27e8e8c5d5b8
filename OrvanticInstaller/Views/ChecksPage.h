#pragma once

#include "PageView.h"

class ChecksPage : public PageView {
    Q_OBJECT

public:
    explicit ChecksPage(WizardModel& model, QWidget* parent = nullptr);

    void sync() override;
};
