#include "AtomicFile.h"

#include <QSaveFile>

namespace AtomicFile {

QString write(const QString& path, QByteArrayView bytes, QFileDevice::Permissions permissions) {
    QSaveFile file(path);
    // Without commit() the temporary file is removed when file goes.
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(permissions) ||
        file.write(bytes.data(), bytes.size()) != bytes.size() || !file.commit())
        return file.errorString();
    return QString();
}

} // namespace AtomicFile
