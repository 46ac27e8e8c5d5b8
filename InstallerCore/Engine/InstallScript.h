#pragma once

#include "Config/InstallConfig.h"

#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

// The contract with the payload's scripts on our side: which script, its arguments, its environment,
// the shell-quoted line we show and log, and the options a script's argument loop accepts.
namespace InstallScript {

// Every flag arguments() can pass to install.sh.
const QSet<QString>& installFlags();
// Every flag arguments() can pass to uninstall.sh.
const QSet<QString>& uninstallFlags();

QString script(Action action);
QStringList arguments(const InstallConfig& config);
QStringList uninstallArguments(bool keepData);

// One word made safe for a POSIX shell.
QString shellQuote(const QString& word);

// "<dir>/<script> <args…>", every word quoted; for display and the log. Never carries the password.
QString commandLine(const InstallConfig& config);

// The script's complete environment; the administrator password travels only in ORVANTIC_ADMIN_PASSWORD.
QMap<QString, QString> environment(const InstallConfig& config, const QMap<QString, QString>& base,
                                   const QString& home);

// The option labels of the script's "while [ $# -gt 0 ]; do" loop.
QSet<QString> parseOptions(const QString& script);

// <dir>/<script for the action>, exactly one separator between them.
QString scriptPath(const InstallConfig& config);

} // namespace InstallScript
