/*
 * Compares the payload's entries with what stands in the installation folder, and keeps the
 * manifest that tells the installation's own things from others. inspect() joins three sources:
 * the settings file, the manifest and a walk through the payload. clearWay() runs the same
 * inspection first and removes links only when nothing is in the way. record() merges new entries
 * into the manifest that the next inspection reads. No state is held between calls; each one looks
 * at the disk again.
 */
#include "InstallFolder.h"

#include "Process/ChildProcess.h"
#include "Util/AtomicFile.h"
#include "Util/Paths.h"
#include "Util/SmallFile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

namespace InstallFolder {

namespace {

enum class Found { nothing, file, folder, link, other };

// lstat describes a link itself, not what it points to, so a link to a folder is Found::link and a
// dangling link is still found. When lstat fails, the answer is Found::nothing.
Found look(const QString& path) {
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return Found::nothing;
    if (S_ISLNK(st.st_mode))
        return Found::link;
    if (S_ISDIR(st.st_mode))
        return Found::folder;
    return S_ISREG(st.st_mode) ? Found::file : Found::other;
}

bool isFolderEntry(const QString& entry) {
    return entry.endsWith(QLatin1Char('/'));
}

// The trailing slash must go before look() gets the path: with it, lstat would follow a link to
// the folder and the link would pass for a folder.
QString pathOf(const QString& dir, const QString& entry) {
    return Paths::join(dir, Paths::withoutTrailingSlashes(entry));
}

// "deploy/docker/.env" and "deploy/" both give "deploy".
QString topName(const QString& entry) {
    return entry.section(QLatin1Char('/'), 0, 0);
}

} // namespace

QString manifestName() {
    return QStringLiteral("orvantic-manifest.txt");
}

QStringList payloadEntries(const QString& payload) {
    QStringList entries;
    if (payload.isEmpty())
        return entries;
    const QDir root(payload);
    // Hidden takes in dot files and System takes in dangling links. Linked folders are listed but
    // not entered.
    QDirIterator it(payload, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        const QString relative = root.relativeFilePath(info.filePath());
        // isDir() follows links, so the second test keeps a link to a folder from getting a slash;
        // it counts as a file entry from here on.
        entries << (info.isDir() && !info.isSymLink() ? relative + QLatin1Char('/') : relative);
    }
    // A folder's entry is a prefix of what it holds, so it sorts before them.
    std::sort(entries.begin(), entries.end());
    return entries;
}

QStringList manifest(const QString& dir) {
    // A link in the manifest's place is no manifest: it would make anything it names "the installation's own".
    const QString path = Paths::join(dir, manifestName());
    if (look(path) != Found::file)
        return {};
    const SmallFile::Result read = SmallFile::read(path);
    if (!read.bytes)
        return {};
    QStringList entries;
    for (const QString& line : QString::fromUtf8(*read.bytes).split(QLatin1Char('\n'))) {
        const QString entry = line.trimmed();
        if (!entry.isEmpty() && !entry.startsWith(QLatin1Char('#')))
            entries << entry;
    }
    return entries;
}

QString Obstacle::text(const QString& dir, Lang lang) const {
    const QString path = pathOf(dir, entry);
    switch (kind) {
    case Kind::taken:
        return lang.t(path + QStringLiteral(" zaten var ve Orvantic'in değil; üzerine yazılmaz."),
                      path + QStringLiteral(" is there already and is not Orvantic's; it is never overwritten."));
    case Kind::link:
        return lang.t(path + QStringLiteral(" bir bağlantı; dosyalar bir bağlantının gösterdiği yere yazılmaz."),
                      path + QStringLiteral(" is a link; files are never written through a link."));
    case Kind::wrongKind:
        break;
    }
    return lang.t(path + QStringLiteral(" Orvantic'in aynı adlı bir dosyasının ya da klasörünün yerinde duruyor."),
                  path + QStringLiteral(" stands where an Orvantic file or folder of the same name goes."));
}

Inspection inspect(const QString& dir, const QString& payload, const FileSystem& fm) {
    Inspection found;
    found.install = ExistingInstall::detect(dir, fm);
    if (look(dir) != Found::folder)
        return found; // nothing there yet (or not a folder: the copy says why)
    found.exists = true;
    const QStringList listed = manifest(dir);
    const QSet<QString> own(listed.begin(), listed.end());
    const QStringList entries = payloadEntries(payload);

    QSet<QString> ours = {manifestName()};
    // The manifest's names count too, so what the install script made outside the payload is not
    // reported among the others.
    for (const QString& entry : entries + listed)
        ours.insert(topName(entry));
    for (const QString& entry : entries) {
        const Found there = look(pathOf(dir, entry));
        if (there == Found::nothing)
            continue;
        // Ownership is asked first: a link that neither the manifest nor an existing installation
        // accounts for is taken, not link. A link in the place of an owned file is no obstacle,
        // since clearWay() removes it.
        std::optional<Obstacle::Kind> kind;
        if (!own.contains(entry) && !found.install)
            kind = Obstacle::Kind::taken;
        else if (isFolderEntry(entry) && there == Found::link)
            kind = Obstacle::Kind::link;
        else if (isFolderEntry(entry) ? there != Found::folder : there == Found::folder || there == Found::other)
            kind = Obstacle::Kind::wrongKind;
        if (kind) {
            // Parents sort first, so a linked or wrong parent ends the search before anything is
            // looked up beneath it.
            found.obstacle = Obstacle{*kind, entry};
            break;
        }
    }
    for (const QString& name :
         QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name))
        if (!ours.contains(name))
            found.others << name;
    return found;
}

Clearing clearWay(const QString& dir, const QString& payload) {
    Clearing done;
    done.obstacle = inspect(dir, payload).obstacle;
    if (done.obstacle)
        return done;
    // With no obstacle found, each payload folder is either absent or a real folder, so these
    // paths do not lead through a link at a payload folder's place.
    for (const QString& entry : payloadEntries(payload)) {
        const QString path = pathOf(dir, entry);
        if (!isFolderEntry(entry) && look(path) == Found::link && ::unlink(QFile::encodeName(path).constData()) == 0)
            done.removedLinks << path;
    }
    return done;
}

QString record(const QString& dir, const QStringList& entries) {
    // A link in the manifest's place reads as an empty list, so nothing it points to is carried
    // into the new file.
    QStringList all = manifest(dir);
    QSet<QString> seen(all.begin(), all.end());
    for (const QString& entry : entries)
        if (!seen.contains(entry)) {
            // Also catches an entry that comes twice in entries.
            seen.insert(entry);
            all << entry;
        }
    // manifest() drops "#" lines, so rewriting the file does not pile up copies of this header.
    QByteArray bytes =
        "# Orvantic: what this installation made. Removing Orvantic with its data deletes exactly these.\n";
    for (const QString& entry : all)
        bytes += entry.toUtf8() + '\n';
    const QString path = Paths::join(dir, manifestName());
    // The file is replaced, never written through: a link here is only taken away.
    if (look(path) == Found::link && ::unlink(QFile::encodeName(path).constData()) != 0)
        return ChildProcess::errorText(errno);
    return AtomicFile::write(path, bytes,
                             QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                 QFileDevice::ReadOther);
}

} // namespace InstallFolder
