/*
 * Holds the table of sizing profiles and picks the first row whose CPU and memory floors are both
 * met, which is the largest fit only while the rows stay ordered from large to small.
 */
#include "ResourceProfile.h"

#include "Util/Units.h"

const QList<ResourceProfile>& ResourceProfile::all() {
    static const QList<ResourceProfile> profiles = {
        {QStringLiteral("Büyük"), QStringLiteral("Large"), QStringLiteral("10.000 VU'ya kadar, ~50.000 istek/sn"),
         QStringLiteral("up to 10,000 VUs, ~50,000 requests/s"), 16, 288},
        {QStringLiteral("Orta"), QStringLiteral("Medium"), QStringLiteral("5.000 VU'ya kadar, ~25.000 istek/sn"),
         QStringLiteral("up to 5,000 VUs, ~25,000 requests/s"), 8, 144},
        {QStringLiteral("Küçük ekip"), QStringLiteral("Small team"),
         QStringLiteral("2.000 VU'ya kadar, ~10.000 istek/sn"), QStringLiteral("up to 2,000 VUs, ~10,000 requests/s"),
         4, 72},
        {QStringLiteral("Deneme"), QStringLiteral("Trial"), QStringLiteral("500 VU'ya kadar, ~2.000 istek/sn"),
         QStringLiteral("up to 500 VUs, ~2,000 requests/s"), 2, 36},
    };
    return profiles;
}

std::optional<ResourceProfile> ResourceProfile::classify(qint64 cpus, qint64 memBytes) {
    constexpr qint64 gib = Units::bytesPerGiB;
    if (cpus < 0 || memBytes < 0)
        return std::nullopt;
    // memBytes * 10 / gib without forming memBytes * 10, which overflows for the largest sizes.
    const qint64 tenths = memBytes / gib * 10 + memBytes % gib * 10 / gib;
    // With 8 CPUs and 15.5 GiB, tenths is 155: Large fails and Medium (8, 144) is returned. With
    // 14.39 GiB the fraction is cut to 143, so the answer drops to Small team.
    for (const ResourceProfile& p : all())
        if (cpus >= p.minCPU && tenths >= p.minMemTenths)
            return p;
    return std::nullopt;
}
