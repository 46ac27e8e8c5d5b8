#pragma once

#include <QString>

#include <sys/types.h>

namespace Folders {

// How the mode of a folder made here is applied.
enum class ModeRule {
    lessUmask, // the mode less the process umask, as mkdir does
    exact,     // exactly the mode, whatever the umask took away
};

// Creates the folder and any missing parents (a relative path is taken from the current folder). Each folder made
// here gets the mode by the rule; folders that exist already are left as they are. Answers 0 when the path is a
// folder afterwards, or the errno of the step that failed (ENOTDIR when a part of the path is no folder).
int makeWithParents(const QString& path, mode_t mode, ModeRule rule = ModeRule::lessUmask);

} // namespace Folders
