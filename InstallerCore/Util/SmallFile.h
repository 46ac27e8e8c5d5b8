#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Reading a small file that comes from outside (a settings file, a version file, a configuration): never more than a
// limit, and only a regular file. Opening does not wait for a writer (a FIFO is refused, not waited on), and a device
// or a folder is refused before anything is read.
namespace SmallFile {

// The limit the readers of small files share: far above any file they expect, far below what could hurt.
constexpr qint64 defaultLimit = 1 << 20;

enum class Problem {
    none,
    cannotOpen, // missing, no permission, …: errorCode says which
    notRegular, // a folder, a FIFO, a device, a socket
    tooLarge,   // more than the limit
    readError,  // errorCode says which
};

struct Result {
    std::optional<QByteArray> bytes; // present exactly when problem is none
    Problem problem = Problem::none;
    int errorCode = 0; // errno for cannotOpen and readError
};

Result read(const QString& path, qint64 limit = defaultLimit);

} // namespace SmallFile
