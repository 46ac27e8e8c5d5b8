#include "SummaryPage.h"

SummaryPage::SummaryPage(WizardModel& model, QWidget* parent) : PageView(model, parent) {}

void SummaryPage::sync() {}
