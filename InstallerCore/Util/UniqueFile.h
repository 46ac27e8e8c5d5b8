#pragma once

#include <QString>

#include <sys/types.h>

// A new file whose name nobody else holds: created exclusively, never opening (or emptying) a file that is there.
namespace UniqueFile {

struct Created {
    QString path;  // empty when nothing was created
    int fd = -1;   // open for writing, close-on-exec; the caller closes it
    int error = 0; // errno of the last attempt when nothing was created
    bool ok() const { return fd >= 0; }
};

// Creates dir/<stem><extension> with the mode (less nothing: exactly the mode), or, when that name is taken,
// dir/<stem>-2<extension>, -3, … up to a bound. The folder must exist. A link at the name counts as taken.
Created create(const QString& dir, const QString& stem, const QString& extension, mode_t mode);

} // namespace UniqueFile
