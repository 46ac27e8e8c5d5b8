#pragma once

#include "Util/UniqueFile.h"

#include <QDateTime>
#include <QString>

// The file of one run's log: a new owner-only file that no other run shares, in the log folder or, when that cannot
// hold it (it cannot be created, it is a file, it is not writable, it is a link, another user owns it or may use
// it), in the user's own fallback folder under the temporary folder (Platform::fallbackLogDir).
namespace LogFile {

// "install-<yyyyMMdd-HHmmss>", the name of a run's log without its suffix (".log", or "-2.log" … when it is taken).
QString stem(const QDateTime& now);

// Makes dir owner-only (with its parents) and creates the log there, else in the fallback folder. ok() is false when
// neither could hold it.
UniqueFile::Created create(const QString& dir, const QDateTime& now = QDateTime::currentDateTime());

} // namespace LogFile
