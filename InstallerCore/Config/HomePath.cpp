/*
 * Replaces a leading tilde with a home folder's path; the one-argument form only supplies the
 * platform's home folder to the other.
 */
#include "HomePath.h"

#include "Platform/Platform.h"
#include "Util/Paths.h"

#include <QByteArray>

#include <vector>

#include <pwd.h>
#include <sys/types.h>

namespace HomePath {

QString expanded(const QString& path) {
    return expanded(path, Platform::homeDir());
}

QString expanded(const QString& path, const QString& ownHome) {
    if (!path.startsWith(QLatin1Char('~')))
        return path;
    const qsizetype slash = path.indexOf(QLatin1Char('/'));
    // For "~ada/x" slash is 4, so user is "ada" and rest is "/x"; without a slash, the length -1
    // takes everything after the tilde.
    const QString user = path.mid(1, slash < 0 ? -1 : slash - 1);
    const QString rest = slash < 0 ? QString() : path.mid(slash);
    QString home;
    if (user.isEmpty()) {
        home = ownHome;
    } else {
        // The reentrant form: validation may run off the main thread.
        const QByteArray name = user.toUtf8();
        std::vector<char> buffer(16384);
        passwd entry{};
        passwd* found = nullptr;
        if (::getpwnam_r(name.constData(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir)
            home = QString::fromUtf8(found->pw_dir);
    }
    // A failed lookup leaves home empty, so it ends here too.
    if (!home.startsWith(QLatin1Char('/')))
        return path;
    return rest.isEmpty() ? Paths::withoutTrailingSlashes(home) : Paths::join(home, rest.mid(1));
}

} // namespace HomePath
