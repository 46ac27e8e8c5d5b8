#pragma once

#include "Views/StepRow.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

class CheckRow;
class LogView;
class QLabel;
class QPushButton;
class QWidget;
class SymbolLabel;
class TextPane;
class WizardView;

// What the tests read off a wizard window and the widgets on its pages, found by their object names: its
// controls, its sidebar's rows, and what the widgets show.
namespace WizardWindow {

QPushButton* forwardButton(const WizardView& view);
QPushButton* backButton(const WizardView& view);
QPushButton* copyLogButton(const WizardView& view);
QPushButton* tryAgainButton(const WizardView& view);
QLabel* pageTitle(const WizardView& view);

// The sidebar rows' titles, in order, and their markers (done, current, to come, failed).
QStringList sidebarTitles(const WizardView& view);
QList<StepRow::Marker> sidebarMarkers(const WizardView& view);

// A check row's title, and the detail under it (also when it is hidden).
QString checkTitle(const CheckRow& row);
QString checkDetail(const CheckRow& row);
// The text beside a symbol.
QString symbolText(const SymbolLabel& label);
// The lines a log view shows, joined by line breaks.
QString logText(const LogView& log);
// The text a pane shows.
QString paneText(const TextPane& pane);
// A summary page's rows in use, as key and value, and its command line as the user copies it.
QList<std::pair<QString, QString>> summaryRows(const QWidget& page);
QString summaryCommand(const QWidget& page);

} // namespace WizardWindow
