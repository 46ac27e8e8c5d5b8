#include "WizardWindow.h"

#include "Views/CheckRow.h"
#include "Views/LogView.h"
#include "Views/ReportBox.h"
#include "Views/SymbolLabel.h"
#include "Views/WizardView.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>

namespace WizardWindow {

namespace {

template <typename T> T* named(const QObject& root, const char* name) {
    T* found = root.findChild<T*>(QString::fromLatin1(name));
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
        titles << named<QLabel>(*row, "title")->text();
    return titles;
}

QList<StepRow::Marker> sidebarMarkers(const WizardView& view) {
    QList<StepRow::Marker> markers;
    for (const StepRow* row : rows(view))
        markers << row->marker();
    return markers;
}

QString checkTitle(const CheckRow& row) {
    return named<QLabel>(row, "title")->text();
}

QString checkDetail(const CheckRow& row) {
    return named<QLabel>(row, "detail")->text();
}

QString symbolText(const SymbolLabel& label) {
    return named<QLabel>(label, "text")->text();
}

QString logText(const LogView& log) {
    return named<QPlainTextEdit>(log, "logText")->toPlainText();
}

QString paneText(const TextPane& pane) {
    return named<QPlainTextEdit>(pane, "paneText")->toPlainText();
}

QList<std::pair<QString, QString>> summaryRows(const QWidget& page) {
    // Every row is made up front, key and value in turn; the rows not in use are hidden.
    const QList<QLabel*> keys = page.findChildren<QLabel*>(QStringLiteral("summaryKey"));
    const QList<QTextEdit*> values = page.findChildren<QTextEdit*>(QStringLiteral("summaryValue"));
    Q_ASSERT(keys.size() == values.size());
    QList<std::pair<QString, QString>> shown;
    for (qsizetype row = 0; row < keys.size(); ++row)
        if (!keys.at(row)->isHidden())
            shown.append({keys.at(row)->text(), values.at(row)->toPlainText()});
    return shown;
}

QString summaryCommand(const QWidget& page) {
    // The page holds the parts of an option such as "--with-demo" together with word joiners, which a copy leaves
    // out.
    return named<QTextEdit>(page, "command")->toPlainText().remove(QChar(0x2060));
}

} // namespace WizardWindow
