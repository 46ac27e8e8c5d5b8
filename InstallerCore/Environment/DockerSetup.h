#pragma once

#include "Config/Lang.h"

#include <QString>
#include <QStringList>

// The Terminal command file that installs Docker Desktop with Homebrew, and the subscription note.
namespace DockerSetup {

// install --cask docker
const QStringList& brewArgs();

// Eleven lines joined by "\n", no line feed after the final "fi".
QString commandFile(const QString& brew, Lang lang);

QString licenseNote(Lang lang);

// The command file's name, and the stem and extension the names after it are made of (-2, -3, … before the
// extension).
extern const QString commandFileName;
extern const QString commandFileStem;
extern const QString commandFileExtension;

// The folder the command file goes into: a folder of this user's alone in the user's temporary folder, named by the
// temporary folder's real path (links resolved). Empty when the temporary folder does not exist.
QString commandFileDir();

struct Written {
    QString path;  // the command file written, empty when none was
    int error = 0; // the errno of the step that failed
    bool ok() const { return !path.isEmpty(); }
};

// Writes text as a new command file, owner-only and executable, into commandFileDir(). The folder is made when
// missing (owner-only) and used only while it passes Folders::checkPrivate (a real folder, this user's, closed to
// everyone else) and every folder above it passes Folders::checkUnchangeable, so the path handed to a terminal leads
// where it led when the file was written. The file is created exclusively under the first free name of
// commandFileName, -2, -3, …: whatever is in its place (a link, someone else's file, an earlier command file) is
// passed over, never followed, emptied or written to. A file that cannot be written to its end is removed again.
Written writeCommandFile(const QString& text);

} // namespace DockerSetup
