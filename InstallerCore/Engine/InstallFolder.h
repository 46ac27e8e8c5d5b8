#pragma once

#include "Config/Lang.h"
#include "Installation/ExistingInstall.h"

#include <QString>
#include <QStringList>

#include <optional>

// The installation folder as the installer meets it: what in it is the installation's own, what stands in the way of
// the payload, and the manifest that records what the installation made (so that removing it deletes exactly that).
//
// Entries are paths relative to the installation folder; a folder's entry ends with "/". The manifest
// (orvantic-manifest.txt at the top of the installation) holds one entry per line; lines that begin with "#" are
// comments. The installer records the payload's entries after copying it; the install script adds what it makes.
namespace InstallFolder {

QString manifestName();

// Every file and folder of the payload, parents before what they hold.
QStringList payloadEntries(const QString& payload);

// The entries dir's manifest lists, or none when it has no readable manifest.
QStringList manifest(const QString& dir);

// What keeps the payload out of the folder.
struct Obstacle {
    enum class Kind {
        taken,     // something that is not the installation's own has the name of a payload file or folder
        link,      // a link stands where a payload folder goes (the copy would write into wherever it leads)
        wrongKind, // a file where a payload folder goes, or a folder where a payload file goes
    };
    Kind kind = Kind::taken;
    QString entry; // relative, as in the payload

    bool operator==(const Obstacle&) const = default;

    // One line in the run's language, naming the path inside dir.
    QString text(const QString& dir, Lang lang) const;
};

// The folder as the folder page and the run see it before anything is copied.
struct Inspection {
    bool exists = false;                    // a folder is there
    std::optional<ExistingInstall> install; // the installation already in it (by its settings file)
    std::optional<Obstacle> obstacle;       // the first thing in the payload's way
    QStringList others;                     // top-level names the installation did not make (sorted)

    bool operator==(const Inspection&) const = default;
};

// Looks at dir (which may not exist) for a copy of payload. An entry counts as the installation's own when the
// manifest lists it, or, in an installation from before the manifest, when the payload has it. The installation's
// settings are read with fm.
Inspection inspect(const QString& dir, const QString& payload, const FileSystem& fm = FileSystem::standard());

// Makes way for the payload in dir: a link where a payload file goes is removed (only the link: the file it names
// is left alone), so the copy puts a new file there instead of writing through it. Answers the first obstacle (and
// then changes nothing), or the links it removed.
struct Clearing {
    std::optional<Obstacle> obstacle;
    QStringList removedLinks;
};
Clearing clearWay(const QString& dir, const QString& payload);

// Adds entries to dir's manifest (those it holds keep their place, each entry once), replacing the file in one
// step and never writing through a link. Answers an empty text, or what went wrong.
QString record(const QString& dir, const QStringList& entries);

} // namespace InstallFolder
