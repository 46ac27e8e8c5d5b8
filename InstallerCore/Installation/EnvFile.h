#pragma once

#include <QMap>
#include <QString>

namespace EnvFile {

// KEY=value lines; trimmed lines starting with "#" and lines without "=" are skipped; the last repeat wins.
QMap<QString, QString> parse(const QString& text);

} // namespace EnvFile
