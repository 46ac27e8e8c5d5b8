#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The file-system questions the core asks, behind an interface so tests can answer them.
class FileSystem {
public:
    virtual ~FileSystem() = default;

    // True when something (a file, a folder, a link to one) exists at the path.
    virtual bool exists(const QString& path) const;
    // True when the path is a regular file the current user may execute.
    virtual bool isExecutableFile(const QString& path) const;
    // The whole file, or absent when it cannot be read, is no regular file or is larger than 1 MiB (SmallFile).
    virtual std::optional<QByteArray> read(const QString& path) const;

    // The real file system.
    static const FileSystem& standard();
};
