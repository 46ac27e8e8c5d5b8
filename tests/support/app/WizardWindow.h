#pragma once

#include "Views/StepRow.h"

#include <QList>
#include <QStringList>

class QLabel;
class QPushButton;
class WizardView;

// What the tests read off a wizard window: its controls, found by their object names, and its sidebar's rows.
namespace WizardWindow {

QPushButton* forwardButton(const WizardView& view);
QPushButton* backButton(const WizardView& view);
QPushButton* copyLogButton(const WizardView& view);
QPushButton* tryAgainButton(const WizardView& view);
QLabel* pageTitle(const WizardView& view);

// The sidebar rows' titles, in order, and their markers (done, current, to come, failed).
QStringList sidebarTitles(const WizardView& view);
QList<StepRow::Marker> sidebarMarkers(const WizardView& view);

} // namespace WizardWindow
