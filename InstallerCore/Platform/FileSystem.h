#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

#include <sys/types.h>

// The file-system questions the core asks, behind an interface so tests can answer them.
class FileSystem {
public:
    // Who owns something on disk, and its mode.
    struct Status {
        uid_t owner = 0;
        mode_t mode = 0; // the permission bits with the sticky bit, as stat reports them
        bool operator==(const Status&) const = default;
    };

    virtual ~FileSystem() = default;

    // True when something (a file, a folder, a link to one) exists at the path.
    virtual bool exists(const QString& path) const;
    // True when the path is a regular file the current user may execute.
    virtual bool isExecutableFile(const QString& path) const;
    // The whole file, or absent when it cannot be read, is no regular file or is larger than SmallFile::defaultLimit.
    virtual std::optional<QByteArray> read(const QString& path) const;
    // The absolute path with every link, ".", ".." and repeated slash resolved, or absent when nothing exists there
    // (a link that leads nowhere included).
    virtual std::optional<QString> realPath(const QString& path) const;
    // The folder the system reaches through an absolute path (through realPath): links resolved as far as the path
    // exists, the rest appended, trailing slashes gone. Not virtual: it is built on realPath.
    QString resolvedPath(const QString& path) const;
    // The owner and mode of what the path names, links followed, or absent when nothing exists there.
    virtual std::optional<Status> status(const QString& path) const;
    // The current user's home folder, as the rest of the core reads it.
    virtual QString home() const;
    // The user this process acts as: the one that owns what it creates.
    virtual uid_t user() const;

    // The real file system.
    static const FileSystem& standard();
};
