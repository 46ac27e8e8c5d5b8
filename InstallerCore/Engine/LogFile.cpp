#include "LogFile.h"

#include "Platform/Platform.h"
#include "Util/Folders.h"

namespace LogFile {

QString stem(const QDateTime& now) {
    return QStringLiteral("install-") + now.toString(QStringLiteral("yyyyMMdd-HHmmss"));
}

UniqueFile::Created create(const QString& dir, const QDateTime& now) {
    const QString name = stem(now);
    const QString extension = QStringLiteral(".log");
    UniqueFile::Created made;
    // The log folder is held to the fallback's rule: a folder another user owns or can write to (or a link to one)
    // could read, swap or remove the log.
    int error = Folders::makeWithParents(dir, 0700, Folders::ModeRule::exact);
    if (error == 0)
        error = Folders::checkPrivate(dir);
    if (error != 0)
        made.error = error;
    else
        made = UniqueFile::create(dir, name, extension, 0600);
    if (made.ok())
        return made;

    const QString fallback = Platform::fallbackLogDir();
    if ((error = Folders::makePrivate(fallback)) != 0) {
        made.error = error;
        return made;
    }
    return UniqueFile::create(fallback, name, extension, 0600);
}

} // namespace LogFile
