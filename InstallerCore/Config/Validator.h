#pragma once

#include "InstallConfig.h"
#include "Platform/FileSystem.h"
#include "Problem.h"

#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

namespace Validator {

// ^[^@\s]+@[^@\s]+\.[^@\s]+$
extern const QString emailPattern;

// Every problem of the configuration, in rule order; empty means it may run. busy is asked at most three times. The
// folder's real path, owner and mode and the home folder are asked of fm.
QList<Problem> problems(const InstallConfig& config, const std::optional<QString>& confirm,
                        const std::function<bool(int)>& busy, const QSet<int>& ownPorts = {},
                        const FileSystem& fm = FileSystem::standard());
// With PortProbe::isBusy as the probe and the real file system.
QList<Problem> problems(const InstallConfig& config, const std::optional<QString>& confirm = std::nullopt);

} // namespace Validator
