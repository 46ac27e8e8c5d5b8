#include "FinishPage.h"

FinishPage::FinishPage(WizardModel& model, QWidget* parent) : PageView(model, parent) {}

void FinishPage::sync() {}
