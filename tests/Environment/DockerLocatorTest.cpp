/*
 * Checks where DockerLocator looks for the docker program, the Docker Desktop app and brew. Each
 * table row fills a FakeFileSystem, passes it to a static lookup and compares the path or flag
 * that comes back, so the result doesn't depend on what the machine running the tests has
 * installed. Paths in executables can be run, while those in others merely exist.
 */
#include "Environment/DockerLocator.h"

#include "FakeFileSystem.h"

#include <gtest/gtest.h>

namespace {
// The home folder handed to the lookups; the per-user places under it are built from this value.
const QString ann = QStringLiteral("/Users/ann");
const QString appBin = QStringLiteral("/Applications/Docker.app/Contents/Resources/bin");
} // namespace

TEST(DockerLocator, FindsTheFirstExecutableDockerOnTheSearchPath) {
    const struct {
        const char* name;
        // The caller's own search path, with folders parted by colons; nullopt stands for having
        // none.
        std::optional<QString> inherited;
        QSet<QString> executables;
        // Files that exist but can't be executed. A lookup that asked just for existence would
        // stop at /my/bin/docker in the "non-executable skipped" row instead of going on to
        // /usr/bin/docker.
        QSet<QString> others;
        std::optional<QString> expected;
    } cases[] = {
        {"only in Docker.app",
         std::nullopt,
         {appBin + QStringLiteral("/docker")},
         {},
         appBin + QStringLiteral("/docker")},
        {"inherited folder wins",
         QStringLiteral("/my/bin"),
         {QStringLiteral("/my/bin/docker"), QStringLiteral("/usr/local/bin/docker"),
          appBin + QStringLiteral("/docker")},
         {},
         QStringLiteral("/my/bin/docker")},
        {"candidate order",
         std::nullopt,
         {QStringLiteral("/Users/ann/.docker/bin/docker"), QStringLiteral("/opt/homebrew/bin/docker")},
         {},
         QStringLiteral("/opt/homebrew/bin/docker")},
        {"non-executable skipped",
         QStringLiteral("/my/bin"),
         {QStringLiteral("/usr/bin/docker")},
         {QStringLiteral("/my/bin/docker"), QStringLiteral("/usr/local/bin/docker")},
         QStringLiteral("/usr/bin/docker")},
        {"system folders last", std::nullopt, {QStringLiteral("/sbin/docker")}, {}, QStringLiteral("/sbin/docker")},
        {"none", QStringLiteral("/my/bin"), {}, {QStringLiteral("/my/bin/docker")}, std::nullopt},
        {"relative folders ignored",
         QStringLiteral(".:bin:/my/bin"),
         {QStringLiteral("./docker"), QStringLiteral("bin/docker"), QStringLiteral("docker"),
          QStringLiteral("/my/bin/docker")},
         {},
         QStringLiteral("/my/bin/docker")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeFileSystem fs;
        fs.executables = c.executables;
        fs.others = c.others;
        // Inherited folders come before the built-in ones, and among those /opt/homebrew/bin comes
        // before .docker/bin in the home folder. For ".:bin:/my/bin" the fake would answer yes to
        // ./docker and bin/docker, so the row passes only if relative folders are left out before
        // the question is asked.
        EXPECT_EQ(DockerLocator::docker(ann, c.inherited, fs), c.expected);
    }
}

TEST(DockerLocator, DesktopInstalledWhenTheAppExistsInEitherApplicationsFolder) {
    const struct {
        QSet<QString> existing;
        bool expected;
    } cases[] = {
        {{}, false},
        {{QStringLiteral("/Applications/Docker.app")}, true},
        {{QStringLiteral("/Users/ann/Applications/Docker.app")}, true},
        {{QStringLiteral("/Users/bob/Applications/Docker.app")}, false},
        {{QStringLiteral("/Applications/Docker")}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("existing: " + c.existing.values().join(QLatin1Char(',')).toStdString());
        FakeFileSystem fs;
        // The app is a folder and not a program, so it goes into others: being there is enough.
        fs.others = c.existing;
        // The home folder passed in decides which per-user Applications folder counts; the same
        // app under another user's home gives false.
        EXPECT_EQ(DockerLocator::desktopInstalled(ann, fs), c.expected) << c.existing.values().join(',').toStdString();
    }
}

TEST(DockerLocator, BrewPrefersAppleSiliconLocation) {
    const QString arm = QStringLiteral("/opt/homebrew/bin/brew");
    const QString intel = QStringLiteral("/usr/local/bin/brew");
    const struct {
        QSet<QString> executables;
        // With the first location listed here and the second executable, the lookup must go on to
        // the second. With both listed here there is no brew to run, and the answer is nullopt.
        QSet<QString> others;
        std::optional<QString> expected;
    } cases[] = {
        {{arm, intel}, {}, arm},
        {{intel}, {}, intel},
        {{intel}, {arm}, intel},
        {{}, {arm, intel}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("executable: " + c.executables.values().join(QLatin1Char(',')).toStdString() +
                     "; others: " + c.others.values().join(QLatin1Char(',')).toStdString());
        FakeFileSystem fs;
        fs.executables = c.executables;
        fs.others = c.others;
        // No home folder or search path is passed, so the two fixed locations decide the result.
        EXPECT_EQ(DockerLocator::brew(fs), c.expected);
    }
}

TEST(DockerLocator, DownloadPageIsAnHttpsAddress) {
    EXPECT_TRUE(DockerLocator::downloadPage().isValid());
    EXPECT_EQ(DockerLocator::downloadPage().scheme(), QStringLiteral("https"));
}
