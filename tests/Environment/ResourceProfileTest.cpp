/*
 * Checks how ResourceProfile picks a size class from a CPU count and memory in bytes, and the
 * names and loads of its four profiles. Both values must reach a profile's minimum, so the weaker
 * one decides.
 */
#include "Environment/ResourceProfile.h"

#include <gtest/gtest.h>

// Memory is compared in whole tenths of 2^30 bytes, rounded down. Trial needs 36 tenths, or
// 3865470566.4 bytes, so 3865470567 passes and 3865470566 gives 35 and no profile. The rows near
// INT64_MAX would go wrong if the bytes were multiplied by ten without care for overflow.
TEST(ResourceProfile, ClassifyAtTheByteBoundaries) {
    constexpr qint64 gib = 1073741824;
    const struct {
        qint64 cpus;
        qint64 memBytes;
        const char* expected; // English name, or nullptr for none
    } cases[] = {
        {2, 3865470567, "Trial"},         {2, 3865470566, nullptr},
        {1, 128 * gib, nullptr},          {16, 0, nullptr},
        {4, 7730941133, "Small team"},    {4, 7730941132, "Trial"},
        {8, 15354508902, "Small team"}, // 14.3 GB: 142 tenths
        {8, 15461882266, "Medium"},       {16, 30923764532, "Large"},
        {16, 30923764531, "Medium"},      {32, 128 * gib, "Large"},
        {16, 8 * gib, "Small team"},      {2, 64 * gib, "Trial"},
        {-4, 8 * gib, nullptr},           {8, -1, nullptr},
        {64, INT64_MAX, "Large"},         {64, -1000000000000000000, nullptr},
        {64, INT64_MIN, nullptr},         {INT64_MAX, 40 * gib, "Large"},
        {2, INT64_MAX / 10 + 1, "Trial"},
    };
    const auto check = [&](const auto& c) {
        const auto p = ResourceProfile::classify(c.cpus, c.memBytes);
        if (c.expected) {
            ASSERT_TRUE(p) << c.cpus << " " << c.memBytes;
            EXPECT_EQ(p->en, QString::fromUtf8(c.expected)) << c.cpus << " " << c.memBytes;
        } else {
            EXPECT_FALSE(p) << c.cpus << " " << c.memBytes;
        }
    };
    for (const auto& c : cases) {
        // The rows without a profile pass a null pointer here, which GoogleTest prints as
        // "(null)".
        SCOPED_TRACE(c.expected);
        check(c);
    }
}

TEST(ResourceProfile, NamesAndLoads) {
    const auto& all = ResourceProfile::all();
    // Asserted because the indexes below reach 3. Trial, the smallest profile, comes last.
    ASSERT_EQ(all.size(), 4);
    EXPECT_EQ(all[2].name(Lang::tr), QStringLiteral("Küçük ekip"));
    EXPECT_EQ(all[0].load(Lang::en), QStringLiteral("up to 10,000 VUs, ~50,000 requests/s"));
    EXPECT_EQ(all[0].load(Lang::tr), QStringLiteral("10.000 VU'ya kadar, ~50.000 istek/sn"));
    EXPECT_EQ(all[3].name(Lang::en), QStringLiteral("Trial"));
    EXPECT_EQ(all[3].minMemTenths, 36);
}
