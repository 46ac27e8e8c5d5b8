#include "ChecksPage.h"

ChecksPage::ChecksPage(WizardModel& model, QWidget* parent) : PageView(model, parent) {}

void ChecksPage::sync() {}
