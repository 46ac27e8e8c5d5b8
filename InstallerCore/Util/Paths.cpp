/*
 * Works on the text alone, dropping trailing slashes first so that the last slash left is a real
 * separator.
 */
#include "Paths.h"

namespace Paths {

QString withoutTrailingSlashes(const QString& path) {
    qsizetype end = path.size();
    // Stopping at one character keeps the root: "//" becomes "/", and "" stays empty.
    while (end > 1 && path.at(end - 1) == QLatin1Char('/'))
        --end;
    return path.left(end);
}

QString join(const QString& folder, const QString& name) {
    if (folder.isEmpty())
        return name;
    const QString base = withoutTrailingSlashes(folder);
    return base == QLatin1String("/") ? base + name : base + QLatin1Char('/') + name;
}

QString parent(const QString& path) {
    const QString p = withoutTrailingSlashes(path);
    const qsizetype slash = p.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return QString();
    if (slash == 0)
        return QStringLiteral("/");
    return p.left(slash);
}

} // namespace Paths
