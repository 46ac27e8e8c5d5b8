/*
 * Checks that a licence text is cut at its first "---" line into a Turkish and an English half,
 * and that a language picks its half.
 */
#include "Licence/Eula.h"

#include <gtest/gtest.h>

TEST(Eula, Split) {
    // Blanks around the separator are allowed, but "----" is none. Without a separator both halves
    // are the whole text, untrimmed; with nothing after it, the English half repeats the Turkish
    // one.
    const struct {
        const char* name;
        const char* licence;
        const char* tr;
        const char* en;
    } cases[] = {
        {"halves", "# Lisans\n\nMetin\n---\n# Licence\nText\n", "# Lisans\n\nMetin", "# Licence\nText"},
        {"spaced separator", "tr\n \t---\t \nen", "tr", "en"},
        {"no separator", "only one\n----\n--- x\n", "only one\n----\n--- x\n", "only one\n----\n--- x\n"},
        {"nothing after it", "tr text\n---\n  \n", "tr text", "tr text"},
        {"first separator splits", "a\n---\nb\n---\nc", "a", "b\n---\nc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Eula::Halves h = Eula::split(QString::fromUtf8(c.licence));
        EXPECT_EQ(h.tr, QString::fromUtf8(c.tr));
        EXPECT_EQ(h.en, QString::fromUtf8(c.en));
    }
    EXPECT_EQ(Eula::text(QStringLiteral("tr\n---\nen"), Lang::en), QStringLiteral("en"));
    EXPECT_EQ(Eula::text(QStringLiteral("tr\n---\nen"), Lang::tr), QStringLiteral("tr"));
}
