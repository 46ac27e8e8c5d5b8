#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

// Runs one short external program to its end: absolute path, argument list, no shell, a time-out.
namespace Shell {

struct Result {
    int status = 0; // the program's status; -1 it did not start; -2 the time-out ran out
    QString output; // stdout and stderr as they arrived through one pipe, UTF-8 with U+FFFD for bad bytes
    bool operator==(const Result&) const = default;
};

// Blocks the caller. env absent means this process's environment; either way PATH is widened with
// DockerLocator::searchPath. stdin is the null device.
Result run(const QString& executable, const QStringList& arguments, const std::optional<QMap<QString, QString>>& env,
           double timeoutSeconds);

} // namespace Shell
