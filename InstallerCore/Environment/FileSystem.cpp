/*
 * Answers the file-system questions from the real disk through Qt and POSIX calls, with absent
 * values in place of error codes.
 */
#include "FileSystem.h"

#include "Platform/Platform.h"
#include "Util/SmallFile.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

bool FileSystem::exists(const QString& path) const {
    // A link whose target is gone counts as not existing.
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
    // A relative path would depend on the current folder, so it is refused.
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
    // stat follows links, so this describes the target. The mask drops the file type: 0100755
    // becomes 0755.
    return Status{info.st_uid, mode_t(info.st_mode & 07777)};
}

QString FileSystem::home() const {
    return Platform::homeDir();
}

uid_t FileSystem::user() const {
    return ::geteuid();
}

const FileSystem& FileSystem::standard() {
    static const FileSystem fs;
    return fs;
}
