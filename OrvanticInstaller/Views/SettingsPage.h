#pragma once

#include "PageView.h"

class SettingsPage : public PageView {
    Q_OBJECT

public:
    explicit SettingsPage(WizardModel& model, QWidget* parent = nullptr);

    void sync() override;
};
