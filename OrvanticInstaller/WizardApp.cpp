#include "WizardApp.h"

#include "Config/Lang.h"
#include "Engine/Engine.h"
#include "Model/WizardModel.h"
#include "Platform/Platform.h"
#include "QuitSignals.h"
#include "Views/QtDesktop.h"
#include "Views/Theme.h"
#include "Views/WizardView.h"

#include <QApplication>

#include <cstdio>

namespace WizardApp {

int run(int& argc, char** argv) {
    // Without a display Qt would abort with its own message; say what to do instead.
    if (!Platform::hasDisplay()) {
        // Best effort: standard error has nowhere to report its own failure, and the status says it all the same.
        (void)std::fprintf(stderr,
                           "orvantic-installer: no display to show the wizard on (DISPLAY is not set); to install "
                           "without a window use --headless-config FILE\n");
        return 2;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orvantic Installer"));
    // Ties the window to the installed desktop entry, whose name and icon the desktop then shows for it.
    QApplication::setDesktopFileName(QStringLiteral("orvantic-installer"));
    QApplication::setQuitOnLastWindowClosed(true);
    QApplication::setStyle(Theme::wizardStyle());

    // A logout, Ctrl-C in the terminal or `kill` stops a run as "Stop and quit" does; a second one quits at once.
    // Taken from here on; one that comes before the model exists waits in the pipe for the event loop.
    QuitSignals quitSignals;
    QtDesktop desktop;
    WizardModel model(Engine::bundledPayload(), Lang::system(Platform::preferredLanguages()), desktop);
    QObject::connect(&quitSignals, &QuitSignals::received, &model, [&model] { model.quitRequested(); });
    WizardView window(model);
    desktop.setParentWindow(&window);
    window.show();
    // When the loop ends the window goes first, then the model, which ends the short commands still running (a hung
    // docker check) and waits for its work; nothing is left running when this returns.
    return QApplication::exec();
}

} // namespace WizardApp
