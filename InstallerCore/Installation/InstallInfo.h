#pragma once

#include <QString>

#include <optional>

// The install-info file the install script leaves in the installation folder.
namespace InstallInfo {

extern const QString fileName;

QString path(const QString& dir);
// Its text, trimmed; absent when missing, unreadable or blank.
std::optional<QString> read(const QString& dir);

} // namespace InstallInfo
