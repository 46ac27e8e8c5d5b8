#pragma once

#include "ResourceProfile.h"
#include "Util/Units.h"

#include <QString>

#include <optional>

// What a running Docker reports about itself.
struct DockerInfo {
    qint64 cpus = 0;
    qint64 memBytes = 0;
    QString serverVersion;
    std::optional<QString> composeVersion;

    bool operator==(const DockerInfo&) const = default;

    // "<cpus>|<memBytes>|<serverVersion>[|…]" after trimming; absent when it does not read, or when the CPUs or the
    // memory are negative or too large to be real (over 2^20 CPUs, over 2^50 bytes).
    static std::optional<DockerInfo> parse(const QString& text);

    double memGB() const { return Units::gib(memBytes); }
    std::optional<ResourceProfile> profile() const { return ResourceProfile::classify(cpus, memBytes); }
};
