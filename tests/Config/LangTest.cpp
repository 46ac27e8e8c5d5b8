/*
 * Checks that the system language comes from the first preferred entry alone: en-GB before tr-TR
 * gives English, tr matches in either case and with a region, and de-DE or an empty list falls
 * back to English.
 */
#include "Config/Lang.h"

#include <gtest/gtest.h>

TEST(Lang, SystemLanguageFromFirstPreferredEntry) {
    const struct {
        QStringList preferred;
        Lang expected;
    } cases[] = {
        {{QStringLiteral("tr-TR"), QStringLiteral("en-US")}, Lang::tr},
        {{QStringLiteral("TR")}, Lang::tr},
        {{QStringLiteral("en-GB"), QStringLiteral("tr-TR")}, Lang::en},
        {{QStringLiteral("de-DE")}, Lang::en},
        {{}, Lang::en},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("preferred: " + c.preferred.join(QLatin1Char(',')).toStdString());
        EXPECT_EQ(Lang::system(c.preferred), c.expected) << c.preferred.join(QLatin1Char(',')).toStdString();
    }
}
