#pragma once

#include "Platform/FileSystem.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

// Finds the docker command, Docker Desktop and Homebrew wherever they are installed, whatever PATH we started with.
namespace DockerLocator {

// The first executable "docker" on the search path; inherited is this process's own PATH (SearchPath::inherited())
// unless a test gives another.
std::optional<QString> docker(const QString& home, const std::optional<QString>& inherited,
                              const FileSystem& fm = FileSystem::standard());

bool desktopInstalled(const QString& home, const FileSystem& fm = FileSystem::standard());

// /opt/homebrew/bin/brew, else /usr/local/bin/brew, when executable.
std::optional<QString> brew(const FileSystem& fm = FileSystem::standard());

// Docker Desktop's public download page.
const QUrl& downloadPage();

} // namespace DockerLocator
