#pragma once

#include "InstallConfig.h"

#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

// One validation finding: the key of the field concerned and its text in both languages.
struct Problem {
    QString field;
    QString tr;
    QString en;

    QString text(Lang lang) const { return lang.t(tr, en); }
    bool operator==(const Problem&) const = default;
};

namespace Validator {

// ^[^@\s]+@[^@\s]+\.[^@\s]+$
extern const QString emailPattern;

// Every problem of the configuration, in rule order; empty means it may run. busy is asked at most three times.
QList<Problem> problems(const InstallConfig& config, const std::optional<QString>& confirm,
                        const std::function<bool(int)>& busy, const QSet<int>& ownPorts = {});
// With PortProbe::isBusy as the probe.
QList<Problem> problems(const InstallConfig& config, const std::optional<QString>& confirm = std::nullopt);

} // namespace Validator
