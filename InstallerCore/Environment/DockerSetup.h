#pragma once

#include "Config/Lang.h"

#include <QString>
#include <QStringList>

// The Terminal command file that installs Docker Desktop with Homebrew, and the subscription note.
namespace DockerSetup {

// install --cask docker
const QStringList& brewArgs();

// Eleven lines joined by "\n", no line feed after the final "fi".
QString commandFile(const QString& brew, Lang lang);

QString licenseNote(Lang lang);

// Name of the command file in the user's temporary folder.
extern const QString commandFileName;

} // namespace DockerSetup
