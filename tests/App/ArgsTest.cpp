/*
 * Pins down how a flag's value is found in an argument list: the element right after the first
 * exact match, whatever that element looks like. One test passes lists in directly and runs
 * through a table; the other stores an argument vector first and then looks values up in it.
 */
#include "Args.h"

#include <gtest/gtest.h>

namespace {
// Keeps a missing value apart from an empty one in failure messages: absent against "".
std::string show(const std::optional<QString>& v) {
    return v ? '"' + v->toStdString() + '"' : std::string("absent");
}
} // namespace

TEST(Args, ValueIsTheElementAfterTheFirstExactMatch) {
    const QString prog = QStringLiteral("/opt/orvantic-installer");
    // An empty element is still a value: the row with "" expects a present, empty string and not
    // nullopt.
    const struct {
        QStringList args;
        const char* flag;
        std::optional<QString> expected;
    } cases[] = {
        {{prog, "--headless-config", "/tmp/c.json"}, "--headless-config", QStringLiteral("/tmp/c.json")},
        {{prog, "--payload", ""}, "--payload", QString()},
        {{prog, "--payload", "--screenshots"}, "--payload", QStringLiteral("--screenshots")},
        {{prog, "--lang", "--screenshots", "/tmp/s"}, "--lang", QStringLiteral("--screenshots")},
        {{prog, "--lang", "--screenshots", "/tmp/s"}, "--screenshots", QStringLiteral("/tmp/s")},
        {{prog, "--lang", "en", "--lang", "tr"}, "--lang", QStringLiteral("en")},
        {{prog, "--screenshots"}, "--screenshots", std::nullopt},
        {{prog}, "--screenshots", std::nullopt},
        {{}, "--screenshots", std::nullopt},
        {{prog, "--Lang", "tr"}, "--lang", std::nullopt},
        {{prog, "--lang=tr"}, "--lang", std::nullopt},
        {{prog, "-lang", "tr"}, "--lang", std::nullopt},
        {{prog, " --lang", "tr"}, "--lang", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flag);
        const auto got = Args::value(c.args, QString::fromLatin1(c.flag));
        EXPECT_EQ(got, c.expected) << c.args.join(QLatin1Char(' ')).toStdString() << " / " << c.flag << ": got "
                                   << show(got);
    }
}

TEST(Args, CapturedArgumentsAreLookedUpWithArgValue) {
    const char* argv[] = {"orvantic-installer", "--payload", "/tmp/päyload", "--headless-config"};
    // The lookups below read what is stored here, so the capture must come first. The last flag
    // has nothing after it and gives nullopt.
    Args::capture(4, argv);
    EXPECT_EQ(Args::all().size(), 4);
    EXPECT_EQ(argValue(QStringLiteral("--payload")), QStringLiteral("/tmp/päyload"));
    EXPECT_EQ(argValue(QStringLiteral("--headless-config")), std::nullopt);
}
