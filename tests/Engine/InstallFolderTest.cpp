// The installation folder before a copy: what is the installation's own, what stands in the payload's way, what is
// the user's; the copy that never overwrites the user's files or writes through a link; the manifest.
#include "Engine/InstallFolder.h"

#include "Engine/Engine.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

using Obstacle = InstallFolder::Obstacle;

// Payload, target and outside are siblings in one temporary directory, so each test starts from
// its own tree. SetUp leaves the target out on purpose of the first inspect row: a test that needs
// the folder makes it, directly or through a helper.
class InstallFolderTest : public testing::Test {
protected:
    QTemporaryDir temp;
    QString payload() const { return temp.filePath(QStringLiteral("payload")); }
    QString dir() const { return temp.filePath(QStringLiteral("target")); }
    QString outside() const { return temp.filePath(QStringLiteral("outside")); }
    // Plain joining keeps a trailing slash in the name, which the real-path test relies on: "via/"
    // must reach resolvedPath with its slash.
    QString in(const QString& name) const { return dir() + QLatin1Char('/') + name; }

    void SetUp() override {
        ASSERT_TRUE(temp.isValid());
        TestSupport::writeFile(payload() + QStringLiteral("/install.sh"), "echo install\n", 0755);
        TestSupport::writeFile(payload() + QStringLiteral("/VERSION"), "1.4.2\n");
        TestSupport::writeFile(payload() + QStringLiteral("/deploy/docker/compose.yaml"), "services: {}\n");
        // Links in the tests point at this file. Its text and its mode 0640 are both compared
        // after the copy, so a chmod that followed a link would show as well as a write.
        TestSupport::writeFile(outside(), "the user's own file\n", 0640);
    }

    // The parent folder comes first because QFile::link does not make one. The ASSERT leaves just
    // this helper when it fails; the calling test goes on.
    void link(const QString& target, const QString& name) const {
        QDir().mkpath(QFileInfo(in(name)).absolutePath());
        ASSERT_TRUE(QFile::link(target, in(name))) << name.toStdString();
    }
    // Writes the raw lines without going through InstallFolder::record, so a test can start from
    // comment lines or from a list that does not match the folder.
    void manifest(const QByteArray& lines) const { TestSupport::writeFile(in(InstallFolder::manifestName()), lines); }
    // Leaves the .env file and no manifest. Rows that call this expect deploy/ to pass as the
    // installation's own, while the same folder holding just notes.txt is reported as taken.
    void installation() const {
        TestSupport::writeFile(in(QStringLiteral("deploy/docker/.env")), "ORVANTIC_SECRET_KEY=abc\n");
    }
};

TEST_F(InstallFolderTest, PayloadEntriesListFoldersBeforeWhatTheyHold) {
    // Paths are relative to the payload, and a trailing slash marks a folder. With a folder ahead
    // of its contents, whoever walks the list in order can create deploy/ before deploy/docker/
    // and that before compose.yaml.
    EXPECT_EQ(InstallFolder::payloadEntries(payload()),
              (QStringList{QStringLiteral("VERSION"), QStringLiteral("deploy/"), QStringLiteral("deploy/docker/"),
                           QStringLiteral("deploy/docker/compose.yaml"), QStringLiteral("install.sh")}));
    // QDir takes an empty path for the current directory, so an empty payload path must give an
    // empty list, not the entries of wherever the test runs.
    EXPECT_TRUE(InstallFolder::payloadEntries(QString()).isEmpty());
}

// Each row sets the folder up; what inspect then finds.
TEST_F(InstallFolderTest, InspectFindsWhatStandsInThePayloadsWay) {
    // Names each payload entry in the manifest's own form, folders with their slash, after a
    // comment line that must not count as an entry.
    const QByteArray allListed = "# made by the installer\nVERSION\ndeploy/\ndeploy/docker/\n"
                                 "deploy/docker/compose.yaml\ninstall.sh\n";
    const struct {
        const char* name;
        std::function<void()> setUp;
        // No value means that nothing stands in the way.
        std::optional<Obstacle> obstacle;
        // Holds names at the top of the folder that neither the payload nor the installer uses, in
        // sorted order. The manifest itself is not among them, as the row with an earlier copy
        // shows.
        QStringList others;
    } cases[] = {
        {"NoFolderYet", [] {}, std::nullopt, {}},
        {"EmptyFolder", [this] { QDir().mkpath(dir()); }, std::nullopt, {}},
        {"OtherFilesOnly",
         [this] {
             // Three files, but photos/x.jpg comes back as plain photos: the list does not go
             // below the top level. Hidden files count too.
             TestSupport::writeFile(in(QStringLiteral("thesis.txt")), "mine\n");
             TestSupport::writeFile(in(QStringLiteral("photos/x.jpg")), "mine\n");
             TestSupport::writeFile(in(QStringLiteral(".hidden")), "mine\n");
         },
         std::nullopt,
         {QStringLiteral(".hidden"), QStringLiteral("photos"), QStringLiteral("thesis.txt")}},
        {"UsersOwnDeployFolder",
         [this] { TestSupport::writeFile(in(QStringLiteral("deploy/notes.txt")), "mine\n"); },
         Obstacle{Obstacle::Kind::taken, QStringLiteral("deploy/")},
         {}},
        {"UsersOwnVersionFile",
         [this] { TestSupport::writeFile(in(QStringLiteral("VERSION")), "my own\n"); },
         Obstacle{Obstacle::Kind::taken, QStringLiteral("VERSION")},
         {}},
        {"LinkWhereAFileGoesInAFolderNotOurs",
         [this] { link(outside(), QStringLiteral("install.sh")); },
         Obstacle{Obstacle::Kind::taken, QStringLiteral("install.sh")},
         {}},
        {"EarlierCopyRecordedInTheManifest",
         [this, allListed] {
             // VERSION differs from the payload's (1.4.1 against 1.4.2) and is still no obstacle,
             // because the manifest lists it. The same name without a manifest is taken, as in the
             // row with the user's own VERSION.
             QDir().mkpath(in(QStringLiteral("deploy/docker")));
             TestSupport::writeFile(in(QStringLiteral("VERSION")), "1.4.1\n");
             TestSupport::writeFile(in(QStringLiteral("notes.txt")), "mine\n");
             manifest(allListed);
         },
         std::nullopt,
         {QStringLiteral("notes.txt")}},
        {"DeployIsALinkIntoAnotherProject",
         [this, allListed] {
             // The linked project has a deploy/docker of the right shape, so a check that followed
             // the link would see nothing wrong. The manifest lists deploy/ as well, and the link
             // is still an obstacle.
             QDir().mkpath(temp.filePath(QStringLiteral("other/deploy/docker")));
             link(temp.filePath(QStringLiteral("other/deploy")), QStringLiteral("deploy"));
             manifest(allListed);
         },
         Obstacle{Obstacle::Kind::link, QStringLiteral("deploy/")},
         {}},
        {"InstallationFromBeforeTheManifestWithAFileWhereAFolderGoes",
         [this] {
             // The .env makes the folder an installation, so compose.yaml is not reported as
             // taken. It is a folder here while the payload has a file of that name, which gives
             // wrongKind.
             installation();
             QDir().mkpath(in(QStringLiteral("deploy/docker/compose.yaml")));
         },
         Obstacle{Obstacle::Kind::wrongKind, QStringLiteral("deploy/docker/compose.yaml")},
         {}},
        {"InstallationFromBeforeTheManifest", [this] { installation(); }, std::nullopt, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Rows share one target, so each begins by wiping it. The linked project lies beside the
        // target and needs its own removal; for folders that are not there both calls do nothing.
        QDir(dir()).removeRecursively();
        QDir(temp.filePath(QStringLiteral("other"))).removeRecursively();
        c.setUp();
        const InstallFolder::Inspection found = InstallFolder::inspect(dir(), payload());
        EXPECT_EQ(found.obstacle, c.obstacle);
        EXPECT_EQ(found.others, c.others);
        // Read from the disk instead of a column in the table: false for the first row, which
        // makes no folder, and true for the others.
        EXPECT_EQ(found.exists, QFileInfo(dir()).isDir());
    }
}

TEST_F(InstallFolderTest, ObstaclesSayWhatAndWhereInBothLanguages) {
    const Obstacle taken{Obstacle::Kind::taken, QStringLiteral("deploy/")};
    // The message joins folder and entry and drops the entry's slash: "/Users/ann/x" and "deploy/"
    // give "/Users/ann/x/deploy". The paths need not exist, since the text is built from the
    // strings.
    EXPECT_EQ(taken.text(QStringLiteral("/Users/ann/x"), Lang::en),
              QStringLiteral("/Users/ann/x/deploy is there already and is not Orvantic's; it is never overwritten."));
    EXPECT_EQ(taken.text(QStringLiteral("/Users/ann/x"), Lang::tr),
              TestSupport::u8("/Users/ann/x/deploy zaten var ve Orvantic'in değil; üzerine yazılmaz."));
    const Obstacle link{Obstacle::Kind::link, QStringLiteral("deploy/")};
    EXPECT_EQ(link.text(QStringLiteral("/a"), Lang::en),
              QStringLiteral("/a/deploy is a link; files are never written through a link."));
}

// A copy over an earlier one: a link planted where a payload file goes is replaced by the file, and what it named is
// left as it was; the manifest records the payload and keeps what it held.
TEST_F(InstallFolderTest, TheCopyReplacesLinksInsteadOfWritingThroughThem) {
    // Without this the link at VERSION would be refused as taken, like the link at install.sh in
    // the inspect table. In an installation, a link where a file goes is replaced.
    installation();
    // Names none of the payload's entries, yet the copy has to go ahead; the comment line must be
    // gone from the list read back below.
    manifest("# earlier\ndeploy/docker/.env\n");
    link(outside(), QStringLiteral("VERSION"));
    link(outside(), QStringLiteral("deploy/docker/compose.yaml"));

    InstallConfig config(dir(), Lang::en);
    config.action = Action::update;
    Engine engine(config, payload(), temp.filePath(QStringLiteral("logs")), Timeouts());
    ASSERT_NO_THROW(engine.copyPayload());

    EXPECT_EQ(TestSupport::readFile(outside()), "the user's own file\n");
    EXPECT_EQ(TestSupport::fileMode(outside()), 0640);
    for (const char* name : {"VERSION", "deploy/docker/compose.yaml"}) {
        // QFileInfo::isFile follows links, so a link to a regular file would pass it; isSymLink is
        // what proves the replacement.
        const QFileInfo copied(in(QString::fromLatin1(name)));
        EXPECT_TRUE(copied.isFile() && !copied.isSymLink()) << name;
    }
    EXPECT_EQ(TestSupport::readFile(in(QStringLiteral("VERSION"))), "1.4.2\n");
    // The earlier entry stays first, then come the payload's entries in the order payloadEntries
    // gives them.
    EXPECT_EQ(InstallFolder::manifest(dir()),
              (QStringList{QStringLiteral("deploy/docker/.env"), QStringLiteral("VERSION"), QStringLiteral("deploy/"),
                           QStringLiteral("deploy/docker/"), QStringLiteral("deploy/docker/compose.yaml"),
                           QStringLiteral("install.sh")}));
}

// The manifest is replaced, never written through, and lists each entry once.
TEST_F(InstallFolderTest, RecordReplacesALinkAndKeepsEachEntryOnce) {
    QDir().mkpath(dir());
    link(outside(), InstallFolder::manifestName());
    // An empty string from record means success; any other text would fail the comparison and be
    // shown.
    ASSERT_EQ(InstallFolder::record(dir(), {QStringLiteral("a"), QStringLiteral("b/")}), QString());
    ASSERT_EQ(InstallFolder::record(dir(), {QStringLiteral("b/"), QStringLiteral("c")}), QString());
    EXPECT_EQ(TestSupport::readFile(outside()), "the user's own file\n");
    EXPECT_FALSE(QFileInfo(in(InstallFolder::manifestName())).isSymLink());
    // "b/" was recorded twice and keeps its first place. If the first call had read old entries
    // through the link, the text of the outside file would stand at the head of this list.
    EXPECT_EQ(InstallFolder::manifest(dir()),
              (QStringList{QStringLiteral("a"), QStringLiteral("b/"), QStringLiteral("c")}));
}

// A name the user already has is refused before anything is copied.
TEST_F(InstallFolderTest, TheCopyRefusesANameThatIsNotTheInstallationsOwn) {
    // With neither .env nor manifest, nothing claims this VERSION for the installation, so it
    // counts as the user's.
    TestSupport::writeFile(in(QStringLiteral("VERSION")), "my own\n");
    Engine engine(InstallConfig(dir(), Lang::en), payload(), temp.filePath(QStringLiteral("logs")), Timeouts());
    try {
        engine.copyPayload();
        FAIL() << "copied into a folder whose VERSION is the user's";
    } catch (const Engine::CopyError& error) {
        // The description is the obstacle's own English text with the full path; the advice
        // travels separately in fix.
        EXPECT_EQ(error.description(),
                  in(QStringLiteral("VERSION")) + QStringLiteral(" is there already and is not Orvantic's; it is never "
                                                                 "overwritten."));
        EXPECT_EQ(error.fix, QStringLiteral("Pick an empty folder, or move that item out of this one."));
    }
    EXPECT_EQ(TestSupport::readFile(in(QStringLiteral("VERSION"))), "my own\n");
    EXPECT_FALSE(QFileInfo::exists(in(QStringLiteral("install.sh"))));
    // A manifest left here that listed VERSION would make the user's file pass as the
    // installation's on the next run.
    EXPECT_FALSE(QFileInfo::exists(in(InstallFolder::manifestName())));
}

TEST_F(InstallFolderTest, TheFolderIsWorkedOnByItsRealPath) {
    QDir().mkpath(in(QStringLiteral("real")));
    link(in(QStringLiteral("real")), QStringLiteral("via"));
    // The temporary directory may itself lie behind a link, as /var does on macOS, so the expected
    // path is made canonical too.
    const QString real = QFileInfo(in(QStringLiteral("real"))).canonicalFilePath();
    EXPECT_EQ(FileSystem::standard().resolvedPath(in(QStringLiteral("via"))), real);
    EXPECT_EQ(FileSystem::standard().resolvedPath(in(QStringLiteral("via/"))), real);
    // The part that exists is resolved and the missing tail is added unchanged. canonicalFilePath
    // alone would give an empty string for a path that does not exist yet.
    EXPECT_EQ(FileSystem::standard().resolvedPath(in(QStringLiteral("via/new/deeper"))),
              real + QStringLiteral("/new/deeper"));
    EXPECT_EQ(FileSystem::standard().resolvedPath(in(QStringLiteral("real/../via"))), real);
}

} // namespace
