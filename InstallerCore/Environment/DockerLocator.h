#pragma once

#include "Environment/FileSystem.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

// Finds the docker command, Docker Desktop and Homebrew wherever they are installed, whatever PATH we started with.
namespace DockerLocator {

// /usr/local/bin, /opt/homebrew/bin, <home>/.docker/bin, the Docker.app command folder.
QStringList candidateDirs(const QString& home);

// inherited entries first, then the candidate folders and the system folders, each folder once; empty and relative
// entries are left out.
QString searchPath(const QString& home, const std::optional<QString>& inherited);

// The first executable "docker" on the search path; inherited is this process's own PATH (inheritedPath()) unless a
// test gives another.
std::optional<QString> docker(const QString& home, const std::optional<QString>& inherited,
                              const FileSystem& fm = FileSystem::standard());

bool desktopInstalled(const QString& home, const FileSystem& fm = FileSystem::standard());

// /opt/homebrew/bin/brew, else /usr/local/bin/brew, when executable.
std::optional<QString> brew(const FileSystem& fm = FileSystem::standard());

// Docker Desktop's public download page.
const QUrl& downloadPage();

// This process's PATH, absent when it is not set.
std::optional<QString> inheritedPath();

} // namespace DockerLocator
