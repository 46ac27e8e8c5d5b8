#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The folders every external program is looked for in: what this process inherited, widened with the folders Docker
// and Homebrew put their commands in, whatever PATH the installer was started with.
namespace SearchPath {

// /usr/local/bin, /opt/homebrew/bin, <home>/.docker/bin, the Docker.app command folder.
QStringList candidateDirs(const QString& home);

// inherited entries first, then the candidate folders and the system folders, each folder once; empty and relative
// entries are left out.
QString widened(const QString& home, const std::optional<QString>& inherited);

// This process's PATH, absent when it is not set.
std::optional<QString> inherited();

} // namespace SearchPath
