/*
 * Carries out desktop requests through Qt: modal questions, a folder chooser, the clipboard, and
 * opening addresses, files and folders. The dialogs block their caller until answered. Revealing a
 * file and running a command file first try the platform's own command and fall back to
 * QDesktopServices; true from them means the request was handed over, not that it finished.
 */
#include "QtDesktop.h"

#include "Platform/Platform.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>

namespace {

QMessageBox::Icon iconFor(Desktop::Style style) {
    switch (style) {
    case Desktop::Style::informational:
        return QMessageBox::Information;
    case Desktop::Style::warning:
        return QMessageBox::Warning;
    case Desktop::Style::critical:
        return QMessageBox::Critical;
    }
    // Only a style without a case above gets here; its box shows no icon.
    return QMessageBox::NoIcon;
}

} // namespace

Desktop::Choice QtDesktop::ask(Style style, const QString& message, const QString& informativeText,
                               const QString& firstButton, const QString& secondButton) {
    QMessageBox box(parent_);
    box.setIcon(iconFor(style));
    box.setText(message);
    box.setInformativeText(informativeText);
    QPushButton* first = box.addButton(firstButton, QMessageBox::AcceptRole);
    QPushButton* second = box.addButton(secondButton, QMessageBox::RejectRole);
    box.setDefaultButton(first);
    // Escape gives the second answer, while Enter starts out on the first.
    box.setEscapeButton(second);
    box.exec();
    // Whatever closes the box other than the first button counts as the second choice.
    return box.clickedButton() == first ? Choice::first : Choice::second;
}

std::optional<QString> QtDesktop::chooseFolder(const QString& startFolder, const QString& confirmTitle) {
    QFileDialog dialog(parent_);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setLabelText(QFileDialog::Accept, confirmTitle);
    if (!startFolder.isEmpty())
        dialog.setDirectory(startFolder);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const QStringList chosen = dialog.selectedFiles();
    // Cancelling and an empty selection both give nullopt, so a returned path is never empty.
    if (chosen.isEmpty() || chosen.first().isEmpty())
        return std::nullopt;
    return chosen.first();
}

void QtDesktop::copyText(const QString& text) {
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(text, QClipboard::Clipboard);
}

bool QtDesktop::openUrl(const QUrl& url) {
    return QDesktopServices::openUrl(url);
}

// No command for this platform, a missing file and a failed start all lead to the fallback: for
// /a/b.log it opens /a, even when b.log itself is gone.
bool QtDesktop::revealFile(const QString& path) {
    // The file manager is asked and never waited for: a slow one must not freeze the window.
    if (const auto command = Platform::revealFileCommand(path); command && QFileInfo::exists(path))
        if (QProcess::startDetached(command->program, command->arguments))
            return true;
    // Where the file manager cannot select a file, show the folder that holds it.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
}

bool QtDesktop::runCommandFile(const QString& path) {
    // The terminal lives as long as the installation runs in it: start it detached, never wait for it.
    if (const auto runner = Platform::commandFileRunner(path))
        if (QProcess::startDetached(runner->program, runner->arguments))
            return true;
    // With no runner, or one that fails to start, the file goes to the application the desktop
    // opens it with.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void QtDesktop::quit() {
    // Asks the event loop to end and returns, so the caller's remaining code still runs.
    QCoreApplication::quit();
}
