// The built program with its own payload and the fake docker: what is not the installation's own survives an
// install and an uninstall that deletes the data, and nothing the program inherited changes what the script does.
#include "HeadlessHarness.h"
#include "Installation/EnvFile.h"

#include <QFileInfo>

#include <functional>

namespace {

class HeadlessOwnFiles : public HeadlessHarness {
protected:
    QJsonObject uninstallConfig(const QString& dir) const {
        return QJsonObject{{QStringLiteral("action"), QStringLiteral("uninstall")},
                           {QStringLiteral("dir"), dir},
                           {QStringLiteral("keepData"), false},
                           {QStringLiteral("uiLang"), QStringLiteral("en")}};
    }
    QString payload() const { return TestSupport::builtPayloadDir(); }
};

// Each row: a folder set up before the install, given to the program as dirGiven; what the uninstall that deletes
// the data then ends with, and what is left.
TEST_F(HeadlessOwnFiles, UninstallDeletingTheDataLeavesWhatIsNotTheInstallations) {
    const struct {
        const char* name;
        std::function<QString()> setUp; // answers the folder to give the program
        bool folderStays;
    } cases[] = {
        {"FolderWithTheUsersFiles",
         [this] {
             TestSupport::writeFile(path(QStringLiteral("mine/thesis.txt")), "chapter one\n");
             TestSupport::writeFile(path(QStringLiteral("mine/photos/x.jpg")), "jpeg\n");
             return path(QStringLiteral("mine"));
         },
         true},
        {"FolderGivenAsALink",
         [this] {
             QDir().mkpath(path(QStringLiteral("real")));
             EXPECT_TRUE(QFile::link(path(QStringLiteral("real")), path(QStringLiteral("via-link"))));
             return path(QStringLiteral("via-link"));
         },
         false},
        {"EmptyFolder", [this] { return path(QStringLiteral("fresh")); }, false},
    };
    const auto check = [&](const auto& c) {
        const QString given = c.setUp();
        const QString real = QFileInfo(given).exists() ? QFileInfo(given).canonicalFilePath() : given;
        QJsonObject install = installConfig();
        install[QStringLiteral("dir")] = given;
        const HeadlessResult installed = run(install, payload());
        ASSERT_EQ(installed.status, 0) << installed.transcript();
        if (real != given) {
            EXPECT_TRUE(
                QString::fromUtf8(installed.out)
                    .contains(given + QStringLiteral(" leads through a link; the run works in its real path: ") + real))
                << installed.transcript();
        }
        EXPECT_TRUE(QFileInfo(real + QStringLiteral("/orvantic-manifest.txt")).isFile());

        const HeadlessResult removed = run(uninstallConfig(given), payload());
        ASSERT_EQ(removed.status, 0) << removed.transcript();
        EXPECT_EQ(removed.lastOutLine(), c.folderStays ? QStringLiteral("RESULT: ok uninstalled folder-kept ") + real
                                                       : QStringLiteral("RESULT: ok uninstalled"))
            << removed.transcript();
        EXPECT_EQ(QFileInfo::exists(real), c.folderStays);
        if (c.folderStays) {
            EXPECT_EQ(QDir(real).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                      (QStringList{QStringLiteral("photos"), QStringLiteral("thesis.txt")}));
            EXPECT_EQ(TestSupport::readFile(real + QStringLiteral("/thesis.txt")), "chapter one\n");
            EXPECT_TRUE(QFileInfo(real + QStringLiteral("/photos/x.jpg")).isFile());
        }
        if (real != given) { // the link is the user's: it stays, leading nowhere now
            EXPECT_TRUE(QFileInfo(given).isSymLink());
        }
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        check(c);
    }
}

// A file of the user's with a payload file's name: refused before anything is copied, in both languages.
TEST_F(HeadlessOwnFiles, APayloadNameTakenByTheUserIsRefusedBeforeTheCopy) {
    for (const char* lang : {"en", "tr"}) {
        const QString dir = path(QStringLiteral("taken-") + QLatin1String(lang));
        TestSupport::writeFile(dir + QStringLiteral("/VERSION"), "my own version file\n");
        QJsonObject config = installConfig();
        config[QStringLiteral("dir")] = dir;
        config[QStringLiteral("uiLang")] = QString::fromLatin1(lang);
        const HeadlessResult r = run(config, payload());
        EXPECT_EQ(r.status, 1) << r.transcript();
        EXPECT_EQ(r.errLines(),
                  QStringList{QLatin1String(lang) == QLatin1String("en")
                                  ? QStringLiteral("ERROR: ") + dir +
                                        QStringLiteral("/VERSION is there already and is not Orvantic's; it is "
                                                       "never overwritten.")
                                  : QStringLiteral("HATA: ") + dir +
                                        TestSupport::u8("/VERSION zaten var ve Orvantic'in değil; üzerine yazılmaz.")})
            << r.transcript();
        EXPECT_EQ(QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{QStringLiteral("VERSION")});
        EXPECT_EQ(TestSupport::readFile(dir + QStringLiteral("/VERSION")), "my own version file\n");
    }
}

// Each row: what the program inherits. The script runs as it would without it: no file it names runs, the password
// reaches neither the output nor the log, and Compose gets the image and key the script wrote into .env.
TEST_F(HeadlessOwnFiles, TheInheritedEnvironmentDoesNotChangeWhatTheScriptDoes) {
    const QString marker = path(QStringLiteral("marker"));
    // Only the payload's scripts count: the fake docker is a bash script too, run by the installer's own checks.
    TestSupport::writeFile(path(QStringLiteral("startup.sh")),
                           "case \"$0\" in */install.sh | */uninstall.sh) touch '" + marker.toUtf8() + "' ;; esac\n");
    const QString password = QStringLiteral("correct-horse-battery");
    const QString envLog = path(QStringLiteral("compose-env.log"));
    env.insert(QStringLiteral("FAKE_DOCKER_ENV_LOG"), envLog);
    const struct {
        const char* name;
        QMap<QString, QString> inherited;
        QString plantedInFolder; // a command of that name in the installation folder, printing 'A's
    } cases[] = {
        {"BashEnv", {{QStringLiteral("BASH_ENV"), path(QStringLiteral("startup.sh"))}}, {}},
        {"Xtrace", {{QStringLiteral("SHELLOPTS"), QStringLiteral("xtrace")}}, {}},
        {"SettingsOfTheEnvFile",
         {{QStringLiteral("ORVANTIC_IMAGE"), QStringLiteral("evil/image:6.6.6")},
          {QStringLiteral("ORVANTIC_SECRET_KEY"), QStringLiteral("4141414141414141414141414141414141414141")}},
         {}},
        {"CurrentFolderFirstOnPath", {}, QStringLiteral("od")},
    };
    int n = 0;
    const auto check = [&](const auto& c) {
        const QProcessEnvironment saved = env;
        for (auto it = c.inherited.begin(); it != c.inherited.end(); ++it)
            env.insert(it.key(), it.value());
        const QString dir = path(QStringLiteral("env-%1").arg(++n));
        if (!c.plantedInFolder.isEmpty()) {
            TestSupport::writeFile(dir + QLatin1Char('/') + c.plantedInFolder,
                                   "#!/bin/sh\nprintf ' 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41\\n'\n", 0755);
            env.insert(QStringLiteral("PATH"), QStringLiteral(".:") + env.value(QStringLiteral("PATH")));
        }
        QFile::remove(envLog);
        QJsonObject config = installConfig();
        config[QStringLiteral("dir")] = dir;
        config[QStringLiteral("adminEmail")] = QStringLiteral("ada@example.com");
        config[QStringLiteral("adminPassword")] = password;
        const HeadlessResult r = run(config, payload());
        env = saved;

        ASSERT_EQ(r.status, 0) << r.transcript();
        EXPECT_FALSE(QFileInfo::exists(marker));
        EXPECT_FALSE(r.out.contains(password.toUtf8()) || r.err.contains(password.toUtf8()));
        EXPECT_FALSE(TestSupport::readFile(r.logPath()).contains(password.toUtf8()));
        const QMap<QString, QString> settings =
            EnvFile::parse(QString::fromUtf8(TestSupport::readFile(dir + QStringLiteral("/deploy/docker/.env"))));
        EXPECT_EQ(settings.value(QStringLiteral("ORVANTIC_IMAGE")), QStringLiteral("orvantic/orvantic:1.3.0"));
        EXPECT_FALSE(settings.value(QStringLiteral("ORVANTIC_SECRET_KEY")).startsWith(QStringLiteral("4141")));
        const QByteArray composeSaw = TestSupport::readFile(envLog);
        EXPECT_TRUE(composeSaw.startsWith("up\n")) << composeSaw.toStdString();
        EXPECT_FALSE(composeSaw.contains("ORVANTIC_IMAGE=") || composeSaw.contains("ORVANTIC_SECRET_KEY="))
            << composeSaw.toStdString();
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        check(c);
    }
}

} // namespace
