#pragma once

#include "PageView.h"

class FolderPage : public PageView {
    Q_OBJECT

public:
    explicit FolderPage(WizardModel& model, QWidget* parent = nullptr);

    void sync() override;
};
