#include "WizardWindow.h"

#include "Views/WizardView.h"

#include <QLabel>
#include <QPushButton>

namespace WizardWindow {

namespace {

template <typename T> T* named(const WizardView& view, const char* name) {
    T* found = view.findChild<T*>(QString::fromLatin1(name));
    Q_ASSERT_X(found, "WizardWindow", name);
    return found;
}

// The rows in sidebar order: a new flow replaces them all, so the rows alive are the sidebar's children in the
// order they were made.
QList<StepRow*> rows(const WizardView& view) {
    return named<QWidget>(view, "sidebar")->findChildren<StepRow*>();
}

} // namespace

QPushButton* forwardButton(const WizardView& view) {
    return named<QPushButton>(view, "forward");
}

QPushButton* backButton(const WizardView& view) {
    return named<QPushButton>(view, "back");
}

QPushButton* copyLogButton(const WizardView& view) {
    return named<QPushButton>(view, "copyLog");
}

QPushButton* tryAgainButton(const WizardView& view) {
    return named<QPushButton>(view, "tryAgain");
}

QLabel* pageTitle(const WizardView& view) {
    return named<QLabel>(view, "pageTitle");
}

QStringList sidebarTitles(const WizardView& view) {
    QStringList titles;
    for (const StepRow* row : rows(view))
        titles << row->title();
    return titles;
}

QList<StepRow::Marker> sidebarMarkers(const WizardView& view) {
    QList<StepRow::Marker> markers;
    for (const StepRow* row : rows(view))
        markers << row->marker();
    return markers;
}

} // namespace WizardWindow
