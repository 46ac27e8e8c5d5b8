// The program as `cmake --install` lays it out, run from there: the layout and its modes, then the headless mode
// against the fake docker and the screenshot mode, started directly and through a symbolic link to the binary.
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSet>
#include <QTcpServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using ProgramRun = TestSupport::ProcessRun;

// One installation for the whole file, into a prefix whose path holds a space.
class Installed {
public:
    // A constructor cannot use ASSERT, so a failed install is only recorded here; SetUp reports it
    // through ok() with the transcript.
    Installed() {
        prefix_ = root_.filePath(QStringLiteral("the prefix"));
        install_ = TestSupport::runProcess(
            QStringLiteral(ORVANTIC_CMAKE_COMMAND),
            {QStringLiteral("--install"), QStringLiteral(ORVANTIC_BUILD_DIR), QStringLiteral("--prefix"), prefix_},
            QProcessEnvironment::systemEnvironment());
    }
    // Both parts count: without a valid temporary folder, the prefix would not lie where this
    // class expects it.
    bool ok() const { return root_.isValid() && install_.status == 0; }
    const ProgramRun& install() const { return install_; }
    QString path(const QString& relative) const { return prefix_ + QLatin1Char('/') + relative; }
    QString program() const { return path(QStringLiteral("bin/orvantic-installer")); }

private:
    // Deletes itself with everything in it when this object goes, so paths from path() are good
    // only while the object lives. The X's are replaced to make the name unique.
    QTemporaryDir root_{QDir::tempPath() + QStringLiteral("/orvantic-installed-XXXXXX")};
    QString prefix_;
    ProgramRun install_;
};

// Held outside the fixtures because both test suites use it; it lives until the test program ends.
std::unique_ptr<Installed> installed;

class InstalledLayout : public ::testing::Test {
protected:
    // Runs once for each suite, and the derived fixture inherits it. The null check below lets the
    // second suite reuse the first one's installation instead of installing again.
    static void SetUpTestSuite() {
        if (!ORVANTIC_PREFIX_LAYOUT)
            return;
        if (!installed)
            installed = std::make_unique<Installed>();
    }
    void SetUp() override {
        // Must come before the next check: on such a system the pointer was never set, and the
        // check would dereference null.
        if (!ORVANTIC_PREFIX_LAYOUT)
            GTEST_SKIP() << "this system installs an app bundle, not a prefix layout";
        ASSERT_TRUE(installed->ok()) << installed->install().transcript();
    }
};

TEST_F(InstalledLayout, EveryFileIsInItsPlaceWithItsMode) {
    struct Expected {
        const char* path;
        // Octal, as chmod takes it: 0755 is writable by the owner and executable by all, 0644 is
        // plain data.
        int mode;
    };
    const Expected files[] = {
        {"bin/orvantic-installer", 0755},
        {"share/orvantic-installer/payload/install.sh", 0755},
        {"share/orvantic-installer/payload/uninstall.sh", 0755},
        {"share/orvantic-installer/payload/VERSION", 0644},
        {"share/orvantic-installer/payload/LICENSE.md", 0644},
        {"share/orvantic-installer/payload/deploy/docker/compose.yaml", 0644},
        {"share/applications/orvantic-installer.desktop", 0644},
        {"share/icons/hicolor/scalable/apps/orvantic-installer.svg", 0644},
        {"share/icons/hicolor/16x16/apps/orvantic-installer.png", 0644},
        {"share/icons/hicolor/48x48/apps/orvantic-installer.png", 0644},
        {"share/icons/hicolor/512x512/apps/orvantic-installer.png", 0644},
        {"share/doc/orvantic-installer/LICENSE.md", 0644},
        {"share/doc/orvantic-installer/copyright", 0644},
        {"share/doc/orvantic-installer/changelog.gz", 0644},
        {"share/man/man1/orvantic-installer.1.gz", 0644},
    };
    // The ASSERT leaves only this lambda, so one missing file does not keep the others from being
    // checked.
    const auto check = [&](const Expected& f) {
        const QString path = installed->path(QString::fromLatin1(f.path));
        ASSERT_TRUE(QFileInfo(path).isFile()) << f.path;
        EXPECT_EQ(TestSupport::fileMode(path), f.mode) << f.path;
    };
    for (const Expected& f : files) {
        SCOPED_TRACE(f.path);
        check(f);
    }
    // The installed payload is the built one, file for file.
    EXPECT_EQ(TestSupport::readFile(installed->path(QStringLiteral("share/orvantic-installer/payload/install.sh"))),
              TestSupport::readFile(TestSupport::builtPayloadDir() + QStringLiteral("/install.sh")));
}

// The flags a text names ("--" and a word), in either of the manual page's spellings ("\-\-dry\-run").
QSet<QString> flagsIn(QString text) {
    // Has to come first: in "\-\-dry\-run" no two hyphens stand side by side, so the pattern below
    // would find nothing.
    text.replace(QStringLiteral("\\-"), QStringLiteral("-"));
    QSet<QString> flags;
    // Needs a lowercase letter right after the two hyphens, so a bare "--" or a rule of hyphens is
    // no flag. Inner hyphens belong to the name, so "--dry-run" is taken whole.
    QRegularExpressionMatchIterator it = QRegularExpression(QStringLiteral("--[a-z][a-z-]*")).globalMatch(text);
    while (it.hasNext())
        flags.insert(it.next().captured());
    // A set, so the order of the flags and how often a text repeats one make no difference to the
    // comparison.
    return flags;
}

// The manual page and --help in both languages name the same flags, and the page carries the package's version.
TEST_F(InstalledLayout, ManualPageAndHelpAgree) {
    const ProgramRun page = TestSupport::runProcess(
        QStringLiteral("gzip"),
        {QStringLiteral("-dc"), installed->path(QStringLiteral("share/man/man1/orvantic-installer.1.gz"))},
        QProcessEnvironment::systemEnvironment());
    ASSERT_EQ(page.status, 0) << page.transcript();
    const QString manual = QString::fromUtf8(page.out);
    EXPECT_TRUE(manual.startsWith(QStringLiteral(".TH ORVANTIC-INSTALLER 1 "))) << page.transcript();
    EXPECT_TRUE(manual.contains(QStringLiteral("\"orvantic-installer " ORVANTIC_VERSION "\""))) << page.transcript();
    const QSet<QString> documented = flagsIn(manual);
    // Guards the comparison below, which would also hold if both texts gave no flags at all.
    EXPECT_TRUE(documented.contains(QStringLiteral("--dry-run")));
    for (const char* language : {"en_US", "tr_TR"}) {
        // A fresh copy for each language, so the two runs differ in LANGUAGE alone.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LANGUAGE"), QString::fromLatin1(language));
        const ProgramRun help = TestSupport::runProcess(installed->program(), {QStringLiteral("--help")}, env);
        ASSERT_EQ(help.status, 0) << help.transcript();
        // Equality works both ways: a flag missing from the page fails, and so does one missing
        // from the help.
        EXPECT_EQ(flagsIn(QString::fromUtf8(help.out)), documented) << language << "\n" << help.transcript();
    }
}

// How the installed program is started: by its own path, or through a link in a folder of its own whose neighbour
// "share" holds a decoy payload that fails at once, so a lookup beside the link rather than the binary shows.
enum class Start { direct, symlink };

class InstalledProgram : public InstalledLayout {
protected:
    void SetUp() override {
        InstalledLayout::SetUp();
        // A skip or a failed ASSERT in the base SetUp returns from that function only. Without
        // this check the setup would go on and use an installation that may not exist.
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(work.isValid());
        env = QProcessEnvironment::systemEnvironment();
        // Points the program at a home inside the work folder, so what it keeps under HOME goes
        // away with the test and does not mix with the user's own files.
        env.insert(QStringLiteral("HOME"), work.filePath(QStringLiteral("home")));
        env.insert(QStringLiteral("ORVANTIC_WAIT_SECONDS"), QStringLiteral("10"));
        QDir().mkpath(work.filePath(QStringLiteral("home")));
        const QString links = work.filePath(QStringLiteral("elsewhere"));
        QDir().mkpath(links + QStringLiteral("/bin"));
        // The folder mirrors the prefix, with bin beside share, so "../share" taken from the link
        // leads to the decoy. Taken from the binary itself, it leads to the real payload.
        TestSupport::writeFile(links + QStringLiteral("/share/orvantic-installer/payload/install.sh"),
                               "#!/bin/bash\necho 'ERROR: the decoy payload ran'\nexit 1\n", 0755);
        linked = links + QStringLiteral("/bin/orvantic-installer");
        // The installed program is the target and the second path is the link. The bin folder has
        // to exist by now, as linking does not create it.
        ASSERT_TRUE(QFile::link(installed->program(), linked));
    }

    // Runs check once for each way of starting the program, with the path to start it by and a name for its files.
    void forEachStart(const std::function<void(const QString& program, const QString& name)>& check) {
        // Both starts share one work folder and one home, and the direct start always runs first.
        for (const Start start : {Start::direct, Start::symlink}) {
            const char* name = start == Start::direct ? "directly" : "through a link";
            SCOPED_TRACE(name);
            // The name goes into file and folder names, so its blanks become hyphens: "through a
            // link" turns into "through-a-link". An ASSERT inside the check leaves only the check,
            // so the second start still runs after the first one failed.
            check(start == Start::direct ? installed->program() : linked, QString::fromLatin1(name).replace(' ', '-'));
        }
    }

    // googletest builds a new fixture object for each test, so no test sees the files of another.
    QTemporaryDir work{QDir::tempPath() + QStringLiteral("/orvantic-installed-run-XXXXXX")};
    QProcessEnvironment env;
    QString linked;
};

TEST_F(InstalledProgram, HeadlessInstallFindsTheInstalledPayload) {
    forEachStart([this](const QString& program, const QString& name) {
        QTcpServer a;
        QTcpServer b;
        // No port is given, so the system picks free ones. Both servers listen at the same time,
        // which guarantees two different numbers.
        ASSERT_TRUE(a.listen(QHostAddress::LocalHost) && b.listen(QHostAddress::LocalHost));
        const int port = a.serverPort();
        const int grpcPort = b.serverPort();
        // Closed only after both numbers are read, and before the program starts, so that the
        // installation can have the ports.
        a.close();
        b.close();
        // A folder for each way of starting, so the second run does not meet the installation left
        // by the first.
        const QString dir = work.filePath(QStringLiteral("orvantic-") + name);
        const QJsonObject config{{QStringLiteral("dir"), dir},
                                 {QStringLiteral("port"), port},
                                 {QStringLiteral("grpcPort"), grpcPort},
                                 {QStringLiteral("uiLang"), QStringLiteral("en")}};
        const QString configPath = work.filePath(name + QStringLiteral(".json"));
        TestSupport::writeFile(configPath, QJsonDocument(config).toJson());

        const ProgramRun r = TestSupport::runProcess(program, {QStringLiteral("--headless-config"), configPath}, env);
        ASSERT_EQ(r.status, 0) << r.transcript();
        const QStringList lines = r.outLines();
        ASSERT_FALSE(lines.isEmpty()) << r.transcript();
        // The port in the address must be the one from the config, so a run that fell back to a
        // default port fails here. The match stops before the setup code itself.
        EXPECT_TRUE(lines.last().startsWith(QStringLiteral("RESULT: ok http://localhost:%1 setup-code ").arg(port)))
            << r.transcript();
        // The copy in the folder is the installed payload's.
        EXPECT_EQ(TestSupport::readFile(dir + QStringLiteral("/VERSION")),
                  TestSupport::readFile(installed->path(QStringLiteral("share/orvantic-installer/payload/VERSION"))));
        // The settings file lies where detection looks for it, so the folder can be recognised as
        // an installation later.
        EXPECT_TRUE(QFileInfo(dir + QStringLiteral("/deploy/docker/.env")).isFile());
    });
}

TEST_F(InstalledProgram, ScreenshotModeRendersEveryPage) {
    forEachStart([this](const QString& program, const QString& name) {
        // Kept apart for each start; otherwise pictures from the first run would be counted in the
        // second.
        const QString shots = work.filePath(QStringLiteral("shots-") + name);
        const ProgramRun r = TestSupport::runProcess(
            program, {QStringLiteral("--screenshots"), shots, QStringLiteral("--lang"), QStringLiteral("en")}, env);
        ASSERT_EQ(r.status, 0) << r.transcript();
        const QStringList printed = r.outLines();
        const QStringList written = QDir(shots).entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name);
        // The program prints one line for each picture, so a stray line or an unannounced file
        // makes the counts differ.
        EXPECT_EQ(printed.size(), written.size()) << r.transcript();
        EXPECT_TRUE(written.contains(QStringLiteral("en-01-welcome.png")))
            << written.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(written.contains(QStringLiteral("en-10b-uninstall.png")))
            << written.join(QLatin1Char(' ')).toStdString();
        for (const QString& path : printed) {
            const QImage image(path);
            // Loading the picture shows that it can be decoded, which its presence in the folder
            // alone would not.
            EXPECT_FALSE(image.isNull()) << path.toStdString();
            EXPECT_TRUE(path.startsWith(shots)) << path.toStdString();
        }
    });
}

} // namespace
