#pragma once

// The wizard mode: the application with its one window, until the window closes.
namespace WizardApp {

// Starts the application and its event loop; answers the process status (0; 2 when there is no display to show the
// window on, after one line on standard error).
int run(int& argc, char** argv);

} // namespace WizardApp
