#pragma once

#include <QSet>
#include <QString>

// The other side of the contract with the payload's scripts: the flags the installer passes, and the options a
// script's argument loop accepts, read from the script's text. The tests hold InstallScript::arguments and the
// payload's scripts against each other with these.
namespace ScriptOptions {

// Every flag InstallScript::arguments can pass to install.sh.
const QSet<QString>& installFlags();
// Every flag InstallScript::arguments can pass to uninstall.sh.
const QSet<QString>& uninstallFlags();

// The option labels of the script's "while [ $# -gt 0 ]; do" loop.
QSet<QString> parse(const QString& script);

} // namespace ScriptOptions
