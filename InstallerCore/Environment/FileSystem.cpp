/*
 * Answers file questions from the real disk, with links followed to their targets; standard()
 * shares one instance without state, and a subclass can replace single answers.
 */
#include "FileSystem.h"

#include "Util/SmallFile.h"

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
    return SmallFile::read(path).bytes;
}

const FileSystem& FileSystem::standard() {
    static const FileSystem fs;
    return fs;
}
