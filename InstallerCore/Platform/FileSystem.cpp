#include "FileSystem.h"

#include "Platform/Platform.h"
#include "Util/SmallFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

bool FileSystem::exists(const QString& path) const {
    return QFileInfo::exists(path);
}

bool FileSystem::isExecutableFile(const QString& path) const {
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

std::optional<QByteArray> FileSystem::read(const QString& path) const {
    return SmallFile::read(path).bytes;
}

std::optional<QString> FileSystem::realPath(const QString& path) const {
    if (!path.startsWith(QLatin1Char('/')))
        return std::nullopt;
    const QString real = QFileInfo(path).canonicalFilePath();
    if (real.isEmpty())
        return std::nullopt;
    return real;
}

std::optional<FileSystem::Status> FileSystem::status(const QString& path) const {
    struct stat info {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return Status{info.st_uid, mode_t(info.st_mode & 07777)};
}

QString FileSystem::home() const {
    return Platform::homeDir();
}

uid_t FileSystem::user() const {
    return ::geteuid();
}

namespace {

// The longest part of the absolute path that exists, with its real path, and the rest (which does not exist)
// appended; ".", ".." and repeated slashes in the rest are taken as text.
QString resolvedOnce(const FileSystem& fm, const QString& path) {
    QStringList existing = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QStringList rest;
    for (;;) {
        const QString prefix = QLatin1Char('/') + existing.join(QLatin1Char('/'));
        const std::optional<QString> real = fm.realPath(prefix);
        if (real || existing.isEmpty()) {
            const QString base = real ? *real : prefix;
            return QDir::cleanPath(rest.isEmpty() ? base : base + QLatin1Char('/') + rest.join(QLatin1Char('/')));
        }
        rest.prepend(existing.takeLast());
    }
}

} // namespace

// A ".." in the part that does not exist yet can lead back into folders that do, so the text is resolved once more;
// by then it holds no ".." and a second pass is final.
QString FileSystem::resolvedPath(const QString& path) const {
    return resolvedOnce(*this, resolvedOnce(*this, path));
}

const FileSystem& FileSystem::standard() {
    static const FileSystem fs;
    return fs;
}
