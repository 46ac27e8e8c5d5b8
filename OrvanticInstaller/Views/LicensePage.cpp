#include "LicensePage.h"

LicensePage::LicensePage(WizardModel& model, QWidget* parent) : PageView(model, parent) {}

void LicensePage::sync() {}
