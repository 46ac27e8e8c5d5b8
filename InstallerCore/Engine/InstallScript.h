#pragma once

#include "Config/InstallConfig.h"

#include <QMap>
#include <QString>
#include <QStringList>

// The contract with the payload's scripts on our side: which script, its arguments, its environment, and the
// shell-quoted line we show and log.
namespace InstallScript {

QString script(Action action);
QStringList arguments(const InstallConfig& config);
QStringList uninstallArguments(bool keepData);

// "<dir>/<script> <args…>", every word quoted; for display and the log. Never carries the password.
QString commandLine(const InstallConfig& config);

// The script's complete environment; the administrator password travels only in ORVANTIC_ADMIN_PASSWORD. The
// installation folder is handed over in ORVANTIC_INSTALL_DIR (config.dir as given: the engine passes its real path).
// What the installer inherited passes on, except what would change what bash or the script does behind its back:
// bash's start-up and option variables, exported functions, the settings the script keeps in .env, and empty or
// relative PATH entries.
QMap<QString, QString> environment(const InstallConfig& config, const QMap<QString, QString>& base,
                                   const QString& home);

// <dir>/<script for the action>, exactly one separator between them.
QString scriptPath(const InstallConfig& config);

} // namespace InstallScript
