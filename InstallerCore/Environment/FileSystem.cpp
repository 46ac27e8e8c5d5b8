#include "FileSystem.h"

#include <QFile>
#include <QFileInfo>

bool FileSystem::exists(const QString& path) const {
    return QFileInfo::exists(path);
}

bool FileSystem::isExecutableFile(const QString& path) const {
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

std::optional<QByteArray> FileSystem::read(const QString& path) const {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

const FileSystem& FileSystem::standard() {
    static const FileSystem fs;
    return fs;
}
