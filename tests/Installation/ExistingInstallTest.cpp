/*
 * Pins how an installation is recognised from a folder's .env and VERSION files, and how the last
 * used folder is remembered. The detection cases feed text through an in-memory file system, so
 * each states its whole input in one line. The setup-code and last-install cases write real files
 * instead, at the path that envPath gives. The last-install case is one sequence in which each
 * step builds on the stored value and the folders left by the steps before it.
 */
#include "Installation/ExistingInstall.h"

#include "Installation/EnvFile.h"
#include "Installation/LastInstall.h"
#include "Platform/Platform.h"
#include "TestSupport.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Answers reads from a map of paths, like a folder tree in memory.
struct MapFileSystem : FileSystem {
    QMap<QString, QByteArray> files;
    // A path that is not in the map gives nullopt, while a stored empty array gives an empty file,
    // so a case can tell the two apart.
    std::optional<QByteArray> read(const QString& path) const override {
        const auto it = files.constFind(path);
        // The explicit optional gives both arms of the conditional a common type; nullopt and a
        // bare QByteArray have none.
        return it == files.constEnd() ? std::nullopt : std::optional(*it);
    }
};

std::optional<ExistingInstall> detectWith(const QByteArray& env, const std::optional<QByteArray>& version = {}) {
    MapFileSystem fs;
    // Lookup is by exact string, so this key must match the path detect builds from "/i",
    // character for character.
    fs.files.insert(QStringLiteral("/i/deploy/docker/.env"), env);
    if (version)
        fs.files.insert(QStringLiteral("/i/VERSION"), *version);
    return ExistingInstall::detect(QStringLiteral("/i"), fs);
}

void writeInstall(const QString& dir, const QByteArray& env) {
    TestSupport::writeFile(ExistingInstall::envPath(dir), env);
}

} // namespace

TEST(EnvFile, Parse) {
    // Each line holds one oddity of the format, so a changed rule shows up as one differing entry
    // in the map.
    const QMap<QString, QString> values = EnvFile::parse(QStringLiteral("  # comment = x\n"
                                                                        "KEY = value\n"
                                                                        "Q=\"x\"\n"
                                                                        "export E=x\n"
                                                                        "A=1=2\n"
                                                                        "no equals sign\n"
                                                                        "\tT=\ttabbed\t\n"
                                                                        "CR=9000\r\n"
                                                                        "R=first\n"
                                                                        "R=second\n"
                                                                        "=empty key\n"));
    // The first '=' splits, so "A=1=2" gives "1=2". Blanks go from the ends of the line but stay
    // around the '=', hence "KEY " and " value"; a carriage return also stays. Quotes and "export"
    // are plain text, the last duplicate wins, an empty key is accepted, and comments and lines
    // without '=' leave no entry.
    const QMap<QString, QString> expected = {
        {QStringLiteral("KEY "), QStringLiteral(" value")}, {QStringLiteral("Q"), QStringLiteral("\"x\"")},
        {QStringLiteral("export E"), QStringLiteral("x")},  {QStringLiteral("A"), QStringLiteral("1=2")},
        {QStringLiteral("T"), QStringLiteral("\ttabbed")},  {QStringLiteral("CR"), QStringLiteral("9000\r")},
        {QStringLiteral("R"), QStringLiteral("second")},    {QString(), QStringLiteral("empty key")},
    };
    EXPECT_EQ(values, expected);
}

TEST(ExistingInstall, Detect) {
    const auto found = detectWith("ORVANTIC_SECRET_KEY=k\nORVANTIC_PORT=9000\nORVANTIC_GRPC_PORT=9001\n"
                                  "ORVANTIC_SETUP_CODE=ABCD-EFGH-JKMN\nORVANTIC_COMPOSE_PROJECT=o2\n",
                                  QByteArray("1.2.0\n"));
    ASSERT_TRUE(found);
    // The newline of the VERSION file must be gone here. The extra parentheses keep the commas of
    // the braces from splitting the macro's arguments.
    EXPECT_EQ(*found, (ExistingInstall{QStringLiteral("/i"), QStringLiteral("1.2.0"), 9000, 9001,
                                       QStringLiteral("ABCD-EFGH-JKMN"), QStringLiteral("o2")}));
    // An empty secret key counts the same as a missing one: neither folder is an installation.
    EXPECT_FALSE(detectWith("ORVANTIC_SECRET_KEY=\n"));
    EXPECT_FALSE(detectWith("ORVANTIC_PORT=1\n"));
    EXPECT_FALSE(ExistingInstall::detect(QStringLiteral("/nowhere"), MapFileSystem{}));
}

TEST(ExistingInstall, VersionFromImageTag) {
    // A tag on the image wins over the VERSION file, so 1.4.2 beats 1.0.0. In "localhost:5000/app"
    // the colon belongs to the registry's port, not to a tag, so the file decides. "app:" has a
    // tag that is empty, and that still wins, giving an empty version.
    const struct {
        const char* image;
        std::optional<QByteArray> versionFile;
        const char* expected;
    } cases[] = {
        {nullptr, std::nullopt, ""},
        {nullptr, QByteArray(" 1.0.0\n"), "1.0.0"},
        {"localhost:5000/app:1.4.2", QByteArray("1.0.0"), "1.4.2"},
        {"localhost:5000/app", QByteArray("1.0.0"), "1.0.0"},
        {"app:", QByteArray("1.0.0"), ""},
        {"app", QByteArray("1.0.0"), "1.0.0"},
    };
    // ASSERT_TRUE returns from the function it stands in; inside a lambda it ends one case and the
    // loop goes on to the next.
    const auto check = [&](const auto& c) {
        QByteArray env = "ORVANTIC_SECRET_KEY=k\n";
        // A null image leaves the line out altogether, which differs from an image without a tag.
        if (c.image)
            env += QByteArray("ORVANTIC_IMAGE=") + c.image + "\n";
        const auto found = detectWith(env, c.versionFile);
        ASSERT_TRUE(found);
        EXPECT_EQ(found->version, QString::fromUtf8(c.expected)) << (c.image ? c.image : "(no image)");
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.image);
        check(c);
    }
}

TEST(ExistingInstall, PortsAndProjectFallBack) {
    // Text that is not wholly a number, or is too large for one, gives the default 8470, while a
    // leading sign is read. " 9000" and "9000\r" fall back because the parser keeps that space and
    // carriage return in the value.
    const struct {
        const char* value;
        int port;
    } cases[] = {{"abc", 8470},   {"", 8470},       {" 9000", 8470},
                 {"+9000", 9000}, {"9000\r", 8470}, {"99999999999999999999", 8470},
                 {"-5", -5}};
    const auto check = [&](const auto& c) {
        const auto found =
            detectWith(QByteArray("ORVANTIC_SECRET_KEY=k\nORVANTIC_PORT=") + c.value + "\nORVANTIC_COMPOSE_PROJECT=\n");
        ASSERT_TRUE(found);
        EXPECT_EQ(found->port, c.port) << c.value;
        // No gRPC port is ever written here, so its default must hold for every port above, 9000
        // included: it is not derived from the other port.
        EXPECT_EQ(found->grpcPort, 8471);
        // The project is present but empty, which falls back as a missing one would.
        EXPECT_EQ(found->composeProject, QStringLiteral("orvantic"));
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        check(c);
    }
}

TEST(ExistingInstall, SetupCodeWithoutSecretKey) {
    QTemporaryDir dir;
    writeInstall(dir.path(), "ORVANTIC_SETUP_CODE=HWB5-RT3E-XY7Z\n");
    // The setup code is readable without a secret key, although detect on the same folder finds no
    // installation.
    EXPECT_EQ(ExistingInstall::readSetupCode(dir.path()), QStringLiteral("HWB5-RT3E-XY7Z"));
    EXPECT_FALSE(ExistingInstall::detect(dir.path()));
    EXPECT_EQ(ExistingInstall::readSetupCode(dir.path() + QStringLiteral("/missing")), QString());
}

TEST(LastInstall, RememberForgetAndFind) {
    const QString home = TestSupport::home();
    // The steps below rely on starting with nothing remembered and no installation in the home
    // folder.
    EXPECT_FALSE(LastInstall::get());
    EXPECT_FALSE(LastInstall::find(home));

    // The default folder is found even when nothing is remembered.
    writeInstall(home + QStringLiteral("/orvantic"), "ORVANTIC_SECRET_KEY=k\nORVANTIC_PORT=8500\n");
    // Stops the test before the next line dereferences an empty result.
    ASSERT_TRUE(LastInstall::find(home));
    EXPECT_EQ(LastInstall::find(home)->port, 8500);

    // A remembered folder comes first.
    const QString other = home + QStringLiteral("/elsewhere");
    writeInstall(other, "ORVANTIC_SECRET_KEY=k\nORVANTIC_PORT=8600\n");
    LastInstall::set(other);
    EXPECT_EQ(LastInstall::get(), other);
    EXPECT_EQ(LastInstall::find(home)->dir, other);

    // A remembered folder that was deleted is skipped, and stays remembered.
    QDir(other).removeRecursively();
    // The lookup falls through to the default folder and must not write that choice back, which
    // the next check shows.
    EXPECT_EQ(LastInstall::find(home)->dir, home + QStringLiteral("/orvantic"));
    EXPECT_EQ(LastInstall::get(), other);

    // Setting nullopt is how the remembered folder is forgotten.
    LastInstall::set(std::nullopt);
    EXPECT_FALSE(LastInstall::get());
    // Stored where the platform keeps user defaults, inside the test's own HOME.
    EXPECT_TRUE(Platform::userDefaults()->fileName().startsWith(home));
}
