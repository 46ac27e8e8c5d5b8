#include "MaintenancePage.h"

MaintenancePage::MaintenancePage(WizardModel& model, QWidget* parent) : PageView(model, parent) {}

void MaintenancePage::sync() {}
