#include "Environment/InstallInfo.h"

#include "Util/Paths.h"

#include <QFile>
#include <QFileInfo>

namespace InstallInfo {

namespace {
// The file is a few lines for the user; anything far bigger is not it.
constexpr qint64 maxBytes = 1 << 20;
} // namespace

const QString fileName = QStringLiteral("orvantic-install-info.txt");

QString path(const QString& dir) {
    return Paths::join(dir, fileName);
}

std::optional<QString> read(const QString& dir) {
    const QString file = path(dir);
    if (!QFileInfo(file).isFile())
        return std::nullopt;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = f.read(maxBytes + 1);
    if (bytes.size() > maxBytes)
        return std::nullopt;
    const QString text = QString::fromUtf8(bytes).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

} // namespace InstallInfo
