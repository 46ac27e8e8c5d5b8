#pragma once

#include "Desktop.h"

// A desktop that shows nothing and opens nothing: questions get the second button, the folder panel is cancelled.
// For the screenshot mode and the benchmarks, which drive the real model without a user.
class InertDesktop : public Desktop {
public:
    Choice ask(Style, const QString&, const QString&, const QString&, const QString&) override {
        return Choice::second;
    }
    std::optional<QString> chooseFolder(const QString&, const QString&) override { return std::nullopt; }
    void copyText(const QString&) override {}
    bool openUrl(const QUrl&) override { return false; }
    bool revealFile(const QString&) override { return false; }
    bool runCommandFile(const QString&) override { return false; }
    void quit() override {}
};
