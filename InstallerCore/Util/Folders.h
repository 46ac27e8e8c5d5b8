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

// A folder only its owner can use, for a place others can write to (the temporary folder): made with mode 0700 when
// it is missing (its parent must exist); one that is there already is used only when it is a real folder (no link),
// owned by this user and closed to everyone else. Answers 0 when it can be used, otherwise an errno (EPERM when the
// folder is someone else's or open to others).
int makePrivate(const QString& path);

// Whether an existing folder passes makePrivate's rule (a real folder, no link, this user's, closed to everyone
// else): 0, or the errno that says why not (ENOTDIR for a link or a file, EPERM for someone else's or an open one).
int checkPrivate(const QString& path);

// Whether no other user can change what the absolute path leads to: every folder on it from the root down, the last
// one included, is a real folder (no link), owned by this user or by the system (root), and writable by no one else
// unless it is sticky (as /tmp is: there no one can rename or remove what another user made). 0, or the errno that
// says why not (EINVAL for a relative path, ENOTDIR for a link or a file on the way, EPERM for a folder others can
// change).
int checkUnchangeable(const QString& path);

} // namespace Folders
