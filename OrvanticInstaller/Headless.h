#pragma once

#include <QString>

// One install, update, repair or uninstall without a window, from a JSON configuration file. Prints the run's output
// as it comes and one "RESULT: " line; answers the exit status: 0 success, 1 the run or its preconditions failed,
// 2 the configuration could not be read or there is no payload. Needs no display and no application object.
namespace Headless {

int run(const QString& configPath);

} // namespace Headless
