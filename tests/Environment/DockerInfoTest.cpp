/*
 * Checks that DockerInfo::parse turns one printed line of the form cpus|memory|version into an
 * optional DockerInfo, and that bad input gives nullopt. A table pairs raw text with the expected
 * result, and one loop runs it; a second test takes a parsed value on to memGB.
 */
#include "Environment/DockerInfo.h"

#include <gtest/gtest.h>

TEST(DockerInfo, ParsesTheInfoLine) {
    // Builds an expected value from the three fields the info line carries.
    const auto info = [](qint64 cpus, qint64 mem, const char* version) {
        DockerInfo i;
        i.cpus = cpus;
        i.memBytes = mem;
        i.serverVersion = QString::fromUtf8(version);
        return std::optional<DockerInfo>(i);
    };
    const std::optional<DockerInfo> none;
    const struct {
        const char* text;
        std::optional<DockerInfo> expected;
    } cases[] = {
        {"8|8232902656|27.4.0\n", info(8, 8232902656, "27.4.0")},
        {"4|2147483648|", info(4, 2147483648, "")},
        {"16|34359738368|27.0.3|extra", info(16, 34359738368, "27.0.3")},
        {" 16|34359738368|27.0.3|extra\r\n", info(16, 34359738368, "27.0.3")},
        {"+2|5|v", info(2, 5, "v")},
        {"2|1125899906842624|x y", info(2, 1125899906842624LL, "x y")},
        {"1048576|1|v", info(1048576, 1, "v")},
        // Sizes no machine has are unknown, like unreadable ones.
        {"+2|-5|v", none},
        {"1|-1000000000000000000|27.3.1", none},
        {"2|9223372036854775807|x y", none},
        {"2|1125899906842625|v", none},
        {"-1|1|v", none},
        {"1048577|1|v", none},
        {"0|0||", info(0, 0, "")},
        {"8|8232902656", none},
        {"eight|8232902656|27.4.0", none},
        {"8| 8232902656|27.4.0", none},
        {"8|8232902656 |27.4.0", none},
        {"|8232902656|27.4.0", none},
        {"8||27.4.0", none},
        {"+|1|v", none},
        {"1.5|1|v", none},
        {"0x10|1|v", none},
        {"8|9223372036854775808|v", none},
        {"٣|1|v", none},
        {"", none},
        {"\n", none},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The text is decoded as UTF-8 because one row holds a non-ASCII digit, which must be
        // refused like a letter. Blanks around the whole line are dropped, but a blank beside an
        // inner bar spoils the number. Memory of 2^50 bytes (1125899906842624) still passes and
        // one byte more gives nullopt.
        EXPECT_EQ(DockerInfo::parse(QString::fromUtf8(c.text)), c.expected) << c.text;
    }
}

TEST(DockerInfo, MemoryInGigabytesOfTwoToTheThirty) {
    const auto parsed = DockerInfo::parse(QStringLiteral("8|8232902656|27.4.0\n"));
    ASSERT_TRUE(parsed.has_value());
    // 8232902656 / 1073741824 is about 7.6675, within the tolerance; dividing by 10^9 would give
    // 8.233 and fail.
    EXPECT_NEAR(parsed->memGB(), 7.667, 0.001);
    // The info line has no field for Compose, so parse leaves it unset.
    EXPECT_FALSE(parsed->composeVersion.has_value());
}
