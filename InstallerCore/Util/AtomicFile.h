#pragma once

#include <QByteArrayView>
#include <QFileDevice>
#include <QString>

// A file written in one step: the name goes from the old contents (or from nothing) to the whole new contents at
// once, never to a part of them.
namespace AtomicFile {

// Writes bytes into a temporary file beside path and puts it in path's place. The file has exactly the permissions
// (whatever the umask), and has them before its first byte is written: the temporary file starts owner-only when
// path exists already, as the umask leaves it otherwise. A symbolic link at path is written through to the file it
// names. Answers an empty text, or what went wrong (path is then as it was).
QString write(const QString& path, QByteArrayView bytes, QFileDevice::Permissions permissions);

} // namespace AtomicFile
