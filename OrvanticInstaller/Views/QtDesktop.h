#pragma once

#include "Model/Desktop.h"

class QWidget;

// The desktop seam on Qt: QMessageBox, QFileDialog, the clipboard, QDesktopServices and the platform's commands for
// revealing a file and running the Docker command file.
class QtDesktop : public Desktop {
public:
    // parent: the window dialogs are modal to (may be null, and may be set later).
    explicit QtDesktop(QWidget* parent = nullptr) : parent_(parent) {}

    void setParentWindow(QWidget* parent) { parent_ = parent; }

    Choice ask(Style style, const QString& message, const QString& informativeText, const QString& firstButton,
               const QString& secondButton) override;
    std::optional<QString> chooseFolder(const QString& startFolder, const QString& confirmTitle) override;
    void copyText(const QString& text) override;
    bool openUrl(const QUrl& url) override;
    bool revealFile(const QString& path) override;
    bool runCommandFile(const QString& path) override;
    void quit() override;

private:
    QWidget* parent_;
};
