#include "SettingsPage.h"

SettingsPage::SettingsPage(WizardModel& model, QWidget* parent) : PageView(model, parent) {}

void SettingsPage::sync() {}
