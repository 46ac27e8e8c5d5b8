#include "FolderPage.h"

FolderPage::FolderPage(WizardModel& model, QWidget* parent) : PageView(model, parent) {}

void FolderPage::sync() {}
