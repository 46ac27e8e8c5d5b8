#include "Folders.h"

#include <QDir>
#include <QFile>

#include <cerrno>

#include <sys/stat.h>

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
        if (rule == ModeRule::exact && ::chmod(native.constData(), mode) != 0)
            return errno;
    }
    struct stat st {};
    if (::stat(QFile::encodeName(clean).constData(), &st) != 0)
        return errno;
    return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
}

} // namespace Folders
