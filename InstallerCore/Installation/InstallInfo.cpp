#include "Installation/InstallInfo.h"

#include "Util/Paths.h"
#include "Util/SmallFile.h"

namespace InstallInfo {

namespace {
// The file is a few lines for the user; anything far bigger is not it.
constexpr qint64 maxBytes = SmallFile::defaultLimit;
} // namespace

const QString fileName = QStringLiteral("orvantic-install-info.txt");

QString path(const QString& dir) {
    return Paths::join(dir, fileName);
}

std::optional<QString> read(const QString& dir) {
    const std::optional<QByteArray> bytes = SmallFile::read(path(dir), maxBytes).bytes;
    if (!bytes)
        return std::nullopt;
    const QString text = QString::fromUtf8(*bytes).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

} // namespace InstallInfo
