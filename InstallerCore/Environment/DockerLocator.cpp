#include "DockerLocator.h"

#include "Platform/Platform.h"
#include "Util/Paths.h"

#include <QDir>
#include <QSet>

namespace DockerLocator {

QStringList candidateDirs(const QString& home) {
    return {QStringLiteral("/usr/local/bin"), QStringLiteral("/opt/homebrew/bin"),
            Paths::join(home, QStringLiteral(".docker/bin")),
            QStringLiteral("/Applications/Docker.app/Contents/Resources/bin")};
}

QString searchPath(const QString& home, const std::optional<QString>& inherited) {
    QStringList all = inherited.value_or(QString()).split(QLatin1Char(':'), Qt::SkipEmptyParts);
    all += candidateDirs(home);
    all += {QStringLiteral("/usr/bin"), QStringLiteral("/bin"), QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")};
    QStringList kept;
    QSet<QString> seen;
    for (const QString& dir : all) {
        // An empty or relative entry ("", ".", "bin") names whatever folder a program happens to run in.
        if (!QDir::isAbsolutePath(dir) || seen.contains(dir))
            continue;
        seen.insert(dir);
        kept << dir;
    }
    return kept.join(QLatin1Char(':'));
}

std::optional<QString> docker(const QString& home, const std::optional<QString>& inherited, const FileSystem& fm) {
    for (const QString& dir : searchPath(home, inherited).split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        const QString candidate = Paths::join(dir, QStringLiteral("docker"));
        if (fm.isExecutableFile(candidate))
            return candidate;
    }
    return std::nullopt;
}

bool desktopInstalled(const QString& home, const FileSystem& fm) {
    for (const QString& path : Platform::dockerDesktopPaths(home))
        if (fm.exists(path))
            return true;
    return false;
}

std::optional<QString> brew(const FileSystem& fm) {
    for (const char* path : {"/opt/homebrew/bin/brew", "/usr/local/bin/brew"})
        if (fm.isExecutableFile(QString::fromLatin1(path)))
            return QString::fromLatin1(path);
    return std::nullopt;
}

const QUrl& downloadPage() {
    static const QUrl url(QStringLiteral("https://www.docker.com/products/docker-desktop/"));
    return url;
}

std::optional<QString> inheritedPath() {
    if (!qEnvironmentVariableIsSet("PATH"))
        return std::nullopt;
    return qEnvironmentVariable("PATH");
}

} // namespace DockerLocator
