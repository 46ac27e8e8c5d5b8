#include "WelcomePage.h"

WelcomePage::WelcomePage(WizardModel& model, QWidget* parent) : PageView(model, parent) {}

void WelcomePage::sync() {}
