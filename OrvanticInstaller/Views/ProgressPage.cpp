#include "ProgressPage.h"

ProgressPage::ProgressPage(WizardModel& model, QWidget* parent) : PageView(model, parent) {}

void ProgressPage::sync() {}
