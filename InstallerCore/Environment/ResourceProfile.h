#pragma once

#include "Config/Lang.h"

#include <QList>
#include <QString>

#include <optional>

// One of four sizing profiles for the CPUs and memory Docker may use.
struct ResourceProfile {
    QString tr;
    QString en;
    QString loadTR;
    QString loadEN;
    int minCPU = 0;
    int minMemTenths = 0; // tenths of a gigabyte of 2^30 bytes

    bool operator==(const ResourceProfile&) const = default;

    // Largest first.
    static const QList<ResourceProfile>& all();
    // The largest profile both resources reach, or absent. Memory is compared in whole tenths, integer arithmetic.
    static std::optional<ResourceProfile> classify(qint64 cpus, qint64 memBytes);

    QString name(Lang lang) const { return lang.t(tr, en); }
    QString load(Lang lang) const { return lang.t(loadTR, loadEN); }
};
