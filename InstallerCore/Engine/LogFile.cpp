/*
 * Creates a run's log in the requested folder and, if that fails, tries once more in the fallback
 * folder under the same stem.
 */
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
    if (const int error = Folders::makeWithParents(dir, 0700, Folders::ModeRule::exact); error != 0)
        made.error = error;
    else
        made = UniqueFile::create(dir, name, extension, 0600);
    if (made.ok())
        return made;

    const QString fallback = Platform::fallbackLogDir();
    if (const int error = Folders::makePrivate(fallback); error != 0) {
        // The fallback's error replaces the first one, so the caller learns why the last attempt
        // failed.
        made.error = error;
        return made;
    }
    return UniqueFile::create(fallback, name, extension, 0600);
}

} // namespace LogFile
