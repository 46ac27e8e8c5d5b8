/*
 * Finds tools by walking candidate paths in a set order and asking the given FileSystem about
 * each, so the earliest match wins and a test can answer in place of the disk.
 */
#include "DockerLocator.h"

#include "Platform/Platform.h"
#include "Process/SearchPath.h"
#include "Util/Paths.h"

namespace DockerLocator {

std::optional<QString> docker(const QString& home, const std::optional<QString>& inherited, const FileSystem& fm) {
    // SkipEmptyParts drops the empty entries of a PATH such as "/a::/b", which a shell would take
    // for the current folder.
    for (const QString& dir : SearchPath::widened(home, inherited).split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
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

} // namespace DockerLocator
