#pragma once

#include "Config/Lang.h"

#include <QString>

// What --help and --version print. Both need no display and no application object.
namespace Usage {

// Every mode and flag of the command line, in the given language; ends with a line break.
QString help(Lang lang);

// "orvantic-installer <version>": the version of the payload the program carries, or the one it was built with
// when it carries none.
QString versionLine();

} // namespace Usage
