#pragma once

#include "ExistingInstall.h"

#include <QSettings>
#include <QString>

#include <optional>

// The folder of the last successful install, update or repair, kept under "lastInstallDir" in the user defaults.
namespace LastInstall {

extern const QString key;

std::optional<QString> get(const QSettings& defaults);
void set(const std::optional<QString>& dir, QSettings& defaults);
// Platform user defaults.
std::optional<QString> get();
void set(const std::optional<QString>& dir);

// The remembered folder, then <home>/orvantic: the first that holds an installation.
std::optional<ExistingInstall> find(const QString& home);

} // namespace LastInstall
