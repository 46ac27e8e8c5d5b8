#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// Everything the wizard asks of the desktop: modal questions, the folder panel, the clipboard, opening and revealing
// files and addresses, running the Docker command file, quitting. QtDesktop is the real one; tests use a recording
// fake. All calls are made on the main thread.
class Desktop {
public:
    enum class Style { informational, warning, critical };
    enum class Choice { first, second };

    virtual ~Desktop() = default;

    // A modal question with two buttons, the first being the default; answers the button pressed (closing the
    // dialog counts as the second).
    virtual Choice ask(Style style, const QString& message, const QString& informativeText, const QString& firstButton,
                       const QString& secondButton) = 0;

    // The folder panel: folders only, new folders allowed, opening at startFolder; absent when cancelled.
    virtual std::optional<QString> chooseFolder(const QString& startFolder, const QString& confirmTitle) = 0;

    // Puts plain text on the clipboard.
    virtual void copyText(const QString& text) = 0;

    // Opens an address (web page, mailto:) with the user's program for it; false when nothing could open it.
    virtual bool openUrl(const QUrl& url) = 0;

    // Shows the file selected in the file manager (or, where that cannot be done, opens its folder).
    virtual bool revealFile(const QString& path) = 0;

    // Runs the Docker command file visibly, in a terminal window; false when it could not be started.
    virtual bool runCommandFile(const QString& path) = 0;

    // Ends the application.
    virtual void quit() = 0;
};
