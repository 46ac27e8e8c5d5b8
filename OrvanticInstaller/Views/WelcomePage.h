#pragma once

#include "PageView.h"

class LangPicker;
class QLabel;
class SymbolLabel;

// The first page of a fresh install: what will be installed and what it needs, and the wizard's language.
class WelcomePage : public PageView {
    Q_OBJECT

public:
    explicit WelcomePage(WizardModel& model, QWidget* parent = nullptr);

    void sync() override;

private:
    QLabel* intro_;
    SymbolLabel* docker_;
    SymbolLabel* internet_;
    SymbolLabel* time_;
    LangPicker* picker_;
    QLabel* hint_;
};
