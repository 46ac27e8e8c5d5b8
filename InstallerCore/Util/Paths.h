#pragma once

#include <QString>

// Folder and file names as plain text: nothing here looks at the disk.
namespace Paths {

// The path without the slashes it ends with; "/" (and "//…") stays "/".
QString withoutTrailingSlashes(const QString& path);

// name inside folder, with exactly one slash between them however many the folder ends with ("/" + name for the
// root). An empty folder gives name alone. Unlike QDir::filePath, a name that begins with a slash is still put
// inside the folder, and nothing is added in front of an empty folder.
QString join(const QString& folder, const QString& name);

// The folder that holds the path, trailing slashes aside: "/a/b" → "/a", "/a" → "/", and "" for a path without
// any slash ("a", "").
QString parent(const QString& path);

} // namespace Paths
