#include "AdminPage.h"

AdminPage::AdminPage(WizardModel& model, QWidget* parent) : PageView(model, parent) {}

void AdminPage::sync() {}
