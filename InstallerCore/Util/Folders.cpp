/*
 * Makes folders and checks who can reach or change them, answering 0 or an errno value.
 * makePrivate creates the folder and leaves the verdict to checkPrivate, so new and existing
 * folders pass the same test. makeWithParents follows symbolic links through stat, while the
 * checks use lstat and refuse them.
 */
#include "Folders.h"

#include <QDir>
#include <QFile>

#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

namespace Folders {

int makeWithParents(const QString& path, mode_t mode, ModeRule rule) {
    const QString clean = QDir::cleanPath(QDir(path).absolutePath());
    QString current;
    for (const QString& part : clean.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        current += QLatin1Char('/') + part;
        const QByteArray native = QFile::encodeName(current);
        struct stat st {};
        if (::stat(native.constData(), &st) == 0) {
            if (!S_ISDIR(st.st_mode))
                return ENOTDIR;
            continue;
        }
        if (::mkdir(native.constData(), mode) != 0) {
            if (errno != EEXIST)
                return errno;
            continue; // made meanwhile by someone else: theirs, not ours to change
        }
        // mkdir has already taken the umask off: 0775 under umask 022 gives 0755, and chmod brings
        // back 0775.
        if (rule == ModeRule::exact && ::chmod(native.constData(), mode) != 0)
            return errno;
    }
    // Settles what the loop left open: a name that appeared before mkdir may be a file, and "/"
    // has no parts to walk.
    struct stat st {};
    if (::stat(QFile::encodeName(clean).constData(), &st) != 0)
        return errno;
    return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
}

int makePrivate(const QString& path) {
    if (::mkdir(QFile::encodeName(path).constData(), 0700) != 0 && errno != EEXIST)
        return errno;
    return checkPrivate(path);
}

int checkPrivate(const QString& path) {
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return errno;
    if (!S_ISDIR(st.st_mode))
        return ENOTDIR;
    // 077 covers every group and other bit, so 0700 passes and 0750 gives EPERM.
    if (st.st_uid != ::geteuid() || (st.st_mode & 077) != 0)
        return EPERM;
    return 0;
}

int checkUnchangeable(const QString& path) {
    if (!path.startsWith(QLatin1Char('/')))
        return EINVAL;
    QString current;
    const QStringList parts = QDir::cleanPath(path).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // Index -1 is the root, which split leaves out: /a/b is checked as /, /a, /a/b.
    for (qsizetype i = -1; i < parts.size(); ++i) {
        if (i >= 0)
            current += QLatin1Char('/') + parts.at(i);
        struct stat st {};
        if (::lstat(QFile::encodeName(i < 0 ? QStringLiteral("/") : current).constData(), &st) != 0)
            return errno;
        if (!S_ISDIR(st.st_mode))
            return ENOTDIR;
        if (st.st_uid != 0 && st.st_uid != ::geteuid())
            return EPERM;
        if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0 && (st.st_mode & S_ISVTX) == 0)
            return EPERM;
    }
    return 0;
}

} // namespace Folders
