// The payload's requirements file read as data, and a printed Compose version read as the install script reads it.
#include "Environment/Requirements.h"

#include "TestSupport.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using Requirements::Compose;
using Requirements::Minimum;
using Requirements::Version;

// The line must start with the name and hold two runs of digits with one dot between, with nothing
// before or after. The last line that sets the value decides even when it is bad: 2.20 followed by
// "two" gives nullopt and doesn't fall back to 2.20.
TEST(Requirements, ComposeMinimumIsReadFromItsLineAsData) {
    const struct {
        const char* name;
        // Raw bytes, as they would come from the file, so a carriage return before the newline
        // stays part of the value and spoils it.
        QByteArray text;
        // A Minimum keeps the two numbers for comparing and the text as written: 2.05 gives {2, 5}
        // with "2.05". The parts are whole numbers and not a decimal fraction, so 2.20 has the
        // second number 20.
        std::optional<Minimum> expected;
    } cases[] = {
        {"the payload's form", "# comment\n# shellcheck shell=bash\nCOMPOSE_MINIMUM=2.20\n",
         Minimum{{2, 20}, QStringLiteral("2.20")}},
        {"no final newline", "COMPOSE_MINIMUM=3.0", Minimum{{3, 0}, QStringLiteral("3.0")}},
        {"the last line that sets it wins, as sourcing would", "COMPOSE_MINIMUM=2.20\nCOMPOSE_MINIMUM=2.24\n",
         Minimum{{2, 24}, QStringLiteral("2.24")}},
        {"leading zeros keep their text", "COMPOSE_MINIMUM=2.05\n", Minimum{{2, 5}, QStringLiteral("2.05")}},
        {"not set", "# COMPOSE_MINIMUM=2.20\nOTHER=1\n", std::nullopt},
        {"empty file", "", std::nullopt},
        {"indented (not this file's form)", "  COMPOSE_MINIMUM=2.20\n", std::nullopt},
        {"quoted", "COMPOSE_MINIMUM=\"2.20\"\n", std::nullopt},
        {"three parts", "COMPOSE_MINIMUM=2.20.1\n", std::nullopt},
        {"one part", "COMPOSE_MINIMUM=2\n", std::nullopt},
        {"a command", "COMPOSE_MINIMUM=$(echo 2.20)\n", std::nullopt},
        {"a trailing space", "COMPOSE_MINIMUM=2.20 \n", std::nullopt},
        {"a carriage return", "COMPOSE_MINIMUM=2.20\r\n", std::nullopt},
        {"a sign", "COMPOSE_MINIMUM=+2.20\n", std::nullopt},
        {"too large", "COMPOSE_MINIMUM=2.99999999999\n", std::nullopt},
        {"a later bad line spoils it", "COMPOSE_MINIMUM=2.20\nCOMPOSE_MINIMUM=two\n", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Requirements::composeMinimum(c.text), c.expected);
    }
}

TEST(Requirements, ComposeMinimumOfAPayloadFolder) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    EXPECT_EQ(Requirements::composeMinimumIn(dir.path()), std::nullopt); // no file
    TestSupport::writeFile(dir.filePath(QStringLiteral("lib/requirements.sh")), "COMPOSE_MINIMUM=2.31\n");
    // The parentheses keep the macro from taking the commas inside the braces as argument
    // separators.
    EXPECT_EQ(Requirements::composeMinimumIn(dir.path()), (Minimum{{2, 31}, QStringLiteral("2.31")}));
    // Only a small regular file is read.
    TestSupport::writeFile(dir.filePath(QStringLiteral("lib/requirements.sh")),
                           QByteArray(qsizetype(70) * 1024, '#') + "\nCOMPOSE_MINIMUM=2.31\n");
    // The file is 71680 number signs and then a valid line. Without the size limit that line would
    // give 2.31, so nullopt shows that the size alone refuses the file.
    EXPECT_EQ(Requirements::composeMinimumIn(dir.path()), std::nullopt);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // A folder takes the file's name here, so the path exists but isn't a regular file. It needs a
    // fresh parent because the first one already holds a file at this path.
    QDir().mkpath(folder.filePath(QStringLiteral("lib/requirements.sh")));
    EXPECT_EQ(Requirements::composeMinimumIn(folder.path()), std::nullopt);

    // The payload the program carries names one.
    EXPECT_TRUE(Requirements::composeMinimumIn(TestSupport::builtPayloadDir()));
}

// One leading v is dropped, then the first two parts between dots are read and the rest is
// ignored: v2.29.7 gives {2, 29}. With vv2.40.0 a v is left over, so the result is {0, 0}. A whole
// sentence with a version in it reads as {0, 0} as well, so callers need to pass the bare version.
TEST(Requirements, ComposeVersionIsReadAsTheScriptReadsIt) {
    const struct {
        const char* printed;
        Version expected;
    } cases[] = {
        {"2.40.0", {2, 40}},
        {"v2.29.7", {2, 29}},
        {"2.20", {2, 20}},
        {"2.27.0-desktop.1", {2, 27}},
        {"10.1.0", {10, 1}},
        {"1.29.2", {1, 29}},
        // Without a dot the script takes the whole text for both numbers.
        {"3", {3, 3}},
        {"2", {2, 2}},
        // Anything but digits in either number reads as 0.0.
        {"vv2.40.0", {0, 0}},
        {"2.x", {0, 0}},
        {"", {0, 0}},
        {"Docker Compose version v2.40.0", {0, 0}},
        {"unknown flag: --short", {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.printed);
        EXPECT_EQ(Requirements::composeVersion(QString::fromLatin1(c.printed)), c.expected) << c.printed;
    }
}

// The first numbers are compared before the second: 3.0.0 passes against 2.20 although 0 is below
// 20, and 1.29.2 is too old although 29 is above it. The third part plays no role. Text that can't
// be read counts as 0.0 and so as too old, while no version, an empty one or just blanks count as
// missing.
TEST(Requirements, JudgeComposeAgainstTheMinimum) {
    const Minimum minimum{{2, 20}, QStringLiteral("2.20")};
    const struct {
        std::optional<QString> version;
        std::optional<Minimum> minimum;
        Compose expected;
    } cases[] = {
        {QStringLiteral("2.20.0"), minimum, Compose::ok},
        {QStringLiteral("2.40.0"), minimum, Compose::ok},
        {QStringLiteral("3.0.0"), minimum, Compose::ok},
        {QStringLiteral("2.19.9"), minimum, Compose::tooOld},
        {QStringLiteral("1.29.2"), minimum, Compose::tooOld},
        {QStringLiteral("garbage"), minimum, Compose::tooOld},
        {std::nullopt, minimum, Compose::missing},
        {QString(), minimum, Compose::missing},
        {QStringLiteral("  "), minimum, Compose::missing},
        // Without a minimum only its presence counts.
        {QStringLiteral("1.29.2"), std::nullopt, Compose::ok},
        {std::nullopt, std::nullopt, Compose::missing},
    };
    for (const auto& c : cases) {
        // The quotes make an empty or blank version visible in the trace and tell it apart from
        // none.
        SCOPED_TRACE(c.version ? "\"" + c.version->toStdString() + "\"" : std::string("no version"));
        EXPECT_EQ(Requirements::judge(c.version, c.minimum), c.expected);
    }
}
