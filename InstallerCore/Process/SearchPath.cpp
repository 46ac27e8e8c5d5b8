/*
 * Builds the PATH value that child programs get. The order of the three groups decides which copy
 * of a program wins: inherited folders, then the Docker and Homebrew ones, then the system's.
 */
#include "SearchPath.h"

#include "Util/Paths.h"

#include <QDir>
#include <QSet>

namespace SearchPath {

QStringList candidateDirs(const QString& home) {
    return {QStringLiteral("/usr/local/bin"), QStringLiteral("/opt/homebrew/bin"),
            Paths::join(home, QStringLiteral(".docker/bin")),
            QStringLiteral("/Applications/Docker.app/Contents/Resources/bin")};
}

QString widened(const QString& home, const std::optional<QString>& inherited) {
    // An absent PATH becomes an empty string, which splits into no entries.
    QStringList all = inherited.value_or(QString()).split(QLatin1Char(':'), Qt::SkipEmptyParts);
    all += candidateDirs(home);
    all += {QStringLiteral("/usr/bin"), QStringLiteral("/bin"), QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")};
    QStringList kept;
    QSet<QString> seen;
    for (const QString& dir : all) {
        // An empty or relative entry ("", ".", "bin") names whatever folder a program happens to run in.
        if (!QDir::isAbsolutePath(dir) || seen.contains(dir))
            continue;
        // The first occurrence keeps its place. Folders are compared as text, so "/bin" and
        // "/bin/" both stay.
        seen.insert(dir);
        kept << dir;
    }
    return kept.join(QLatin1Char(':'));
}

std::optional<QString> inherited() {
    if (!qEnvironmentVariableIsSet("PATH"))
        return std::nullopt;
    return qEnvironmentVariable("PATH");
}

} // namespace SearchPath
