#pragma once

#include <QString>

namespace HomePath {

// A folder as a shell would read its leading tilde: "~" and "~/…" lie under the user's home folder, "~name" and
// "~name/…" under the home folder of the user "name". Any other text, and a "~name" that names no user, comes back
// unchanged (so it is still no full path).
QString expanded(const QString& path);
// The same with home as the user's own home folder (for "~" and "~/…").
QString expanded(const QString& path, const QString& home);

} // namespace HomePath
