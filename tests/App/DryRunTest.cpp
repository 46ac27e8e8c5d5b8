// The headless dry run end to end: the built program, the fake docker, one table of situations. Each case checks
// the lines on both streams, the status, and that nothing was created or asked for beyond Docker's two queries.
#include "HeadlessHarness.h"

#include "Config/InstallConfig.h"
#include "Engine/InstallScript.h"

#include <QDirIterator>
#include <QRegularExpression>
#include <QTcpServer>

namespace {

// Every file and folder under dir, relative to it, sorted.
QStringList tree(const QString& dir) {
    QStringList found;
    QDirIterator it(dir, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        found << QDir(dir).relativeFilePath(it.next());
    found.sort();
    return found;
}

// The "would run: " text the summary page shows for the configuration.
QString wouldRun(const QJsonObject& config) {
    return QStringLiteral("would run: ") +
           InstallScript::commandLine(InstallConfig::decode(QJsonDocument(config).toJson()));
}

} // namespace

class DryRun : public HeadlessHarness {};

TEST_F(DryRun, TellsWhetherTheRunWouldGoThroughAndCreatesNothing) {
    enum class Setup { none, portTaken, dockerStopped, installation, noPayload, badConfig };
    struct Case {
        const char* name;
        Setup setup;
        QJsonObject changes; // over installConfig()
        const char* macOS;   // the stand-in system version ("" for the default, 14.0)
        int status;
        QStringList out; // "%dir", "%port", "%run" are filled in; a line ending in "…" is a prefix
        QStringList err;
    };
    const QString run = QStringLiteral("%run");
    const QStringList goesThrough = {
        QStringLiteral("docker: 8 CPU, 16.0 GB, profile Medium"),
        QStringLiteral("check: system ok macOS 14.0"),
        QStringLiteral("check: docker ok Docker Desktop — Docker 28.5.1, Compose 2.40.0"),
        QStringLiteral("check: resources ok Resources: 8 CPUs, 16.0 GB RAM — Profile: Medium — up to 5,000 VUs, "
                       "~25,000 requests/s."),
        QStringLiteral("check: disk …"),
        run,
        QStringLiteral("RESULT: ok dry-run"),
    };
    const Case cases[] = {
        {"would go through", Setup::none, {}, "", 0, goesThrough, {}},
        {"Turkish, on a system that is too old",
         Setup::none,
         {{QStringLiteral("uiLang"), QStringLiteral("tr")}},
         "13.6.9",
         0,
         {QStringLiteral("docker: 8 CPU, 16.0 GB, profile Medium"),
          QStringLiteral("check: system fail macOS 13.6.9 — macOS 14 (Sonoma) ya da yenisi gerekir."),
          QStringLiteral("check: docker ok Docker Desktop — Docker 28.5.1, Compose 2.40.0"),
          QStringLiteral("check: resources ok Kaynaklar: 8 CPU, 16.0 GB RAM — Profil: Orta — 5.000 VU'ya kadar, "
                         "~25.000 istek/sn."),
          QStringLiteral("check: disk …"), run, QStringLiteral("RESULT: ok dry-run")},
         {}},
        {"port taken",
         Setup::portTaken,
         {},
         "",
         1,
         {},
         {QStringLiteral("ERROR: Port %port is used by another application; pick another one.")}},
        {"Docker stopped",
         Setup::dockerStopped,
         {},
         "",
         1,
         {},
         {QStringLiteral("ERROR: Docker Desktop is not running.")}},
        {"install over an installation",
         Setup::installation,
         {},
         "",
         1,
         {},
         {QStringLiteral("ERROR: %dir already holds an installation.")}},
        {"update of an installation",
         Setup::installation,
         {{QStringLiteral("action"), QStringLiteral("update")}},
         "",
         0,
         goesThrough,
         {}},
        {"the home folder, in Turkish",
         Setup::none,
         {{QStringLiteral("dir"), QStringLiteral("~")}, {QStringLiteral("uiLang"), QStringLiteral("tr")}},
         "",
         1,
         {},
         {QStringLiteral("HATA: Kök klasör, ana klasörünüz ya da onu içeren bir klasör kurulum klasörü olamaz; ana "
                         "klasörünüzün içinde bir klasör seçin.")}},
        {"uninstall in a system folder",
         Setup::none,
         {{QStringLiteral("dir"), QStringLiteral("/usr/local/orvantic")},
          {QStringLiteral("action"), QStringLiteral("uninstall")}},
         "",
         1,
         {},
         {QStringLiteral("ERROR: The installation folder cannot be a system folder (/usr) or a folder inside one; "
                         "pick a folder inside your home folder.")}},
        {"bad configuration", Setup::badConfig, {}, "", 2, {}, {QStringLiteral("%config: …")}},
        {"no payload", Setup::noPayload, {}, "", 2, {}, {QStringLiteral("no payload (pass --payload DIR)")}},
    };

    // A copy of the program without a resource folder beside it carries no payload.
    const QString bareProgram = path(QStringLiteral("bare/bin/orvantic-installer"));
    QDir().mkpath(QFileInfo(bareProgram).absolutePath());
    ASSERT_TRUE(QFile::copy(TestSupport::installerBinary(), bareProgram));
    QFile::setPermissions(bareProgram, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    const QString home = path(QStringLiteral("home"));
    int n = 0;
    for (const Case& c : cases) {
        QFile::remove(dockerLogPath());
        env.remove(QStringLiteral("FAKE_DOCKER_STATE"));
        env.remove(QStringLiteral("ORVANTIC_MACOS_VERSION"));
        if (*c.macOS)
            env.insert(QStringLiteral("ORVANTIC_MACOS_VERSION"), QString::fromLatin1(c.macOS));

        QJsonObject config = installConfig(QStringLiteral("dir%1").arg(++n));
        for (auto it = c.changes.begin(); it != c.changes.end(); ++it)
            config[it.key()] = it.value();
        const QString dir = config[QStringLiteral("dir")].toString();
        const int port = config[QStringLiteral("port")].toInt();
        QTcpServer listener;
        if (c.setup == Setup::portTaken) {
            ASSERT_TRUE(listener.listen(QHostAddress(QHostAddress::LocalHost), quint16(port)));
        }
        if (c.setup == Setup::dockerStopped)
            env.insert(QStringLiteral("FAKE_DOCKER_STATE"), QStringLiteral("stopped"));
        if (c.setup == Setup::installation)
            makeInstallation(dir, port);
        const QStringList dirBefore = tree(dir);
        const QStringList homeBefore = tree(home);

        const QString configPath = path(QStringLiteral("dry-%1.json").arg(n));
        TestSupport::writeFile(configPath,
                               c.setup == Setup::badConfig ? QByteArray("[]") : QJsonDocument(config).toJson());
        const QStringList args = {QStringLiteral("--dry-run"), QStringLiteral("--headless-config"), configPath};
        const HeadlessResult r =
            c.setup == Setup::noPayload
                ? HeadlessResult{TestSupport::runProcess(bareProgram, args, env, work.path())}
                : runRaw(args + QStringList{QStringLiteral("--payload"), TestSupport::builtPayloadDir()});
        const std::string what = std::string(c.name) + "\n" + r.transcript();

        EXPECT_EQ(r.status, c.status) << what;
        const auto expand = [&](QStringList lines) {
            for (QString& l : lines)
                l.replace(QStringLiteral("%run"), wouldRun(config))
                    .replace(QStringLiteral("%dir"), dir)
                    .replace(QStringLiteral("%port"), QString::number(port))
                    .replace(QStringLiteral("%config"), configPath);
            return lines;
        };
        const auto matches = [](const QStringList& actual, const QStringList& expected) {
            if (actual.size() != expected.size())
                return false;
            for (qsizetype i = 0; i < actual.size(); ++i) {
                const QString& e = expected[i];
                if (e.endsWith(QStringLiteral("…")) ? !actual[i].startsWith(e.chopped(1)) : actual[i] != e)
                    return false;
            }
            return true;
        };
        EXPECT_TRUE(matches(r.outLines(), expand(c.out))) << what;
        EXPECT_TRUE(matches(r.errLines(), expand(c.err))) << what;
        if (c.status == 0) {
            const QString disk = r.outLinesStartingWith(QStringLiteral("check: disk ")).value(0);
            EXPECT_TRUE(QRegularExpression(QStringLiteral("^check: disk (ok Disk — \\d+ GB (free|boş)|warn Disk — \\d+ "
                                                          "GB (free|boş) — .+)$"))
                            .match(disk)
                            .hasMatch())
                << what;
        }

        // Nothing created or changed: the folder, the home folder (the log folder, the remembered folder live
        // there), and Docker asked only for its state.
        EXPECT_EQ(tree(dir), dirBefore) << what;
        EXPECT_EQ(tree(home), homeBefore) << what;
        const QStringList calls = dockerCalls();
        const qsizetype queries = c.status == 0 ? 2 : c.setup == Setup::dockerStopped ? 1 : 0;
        EXPECT_EQ(calls.size(), queries) << what << "\n" << calls.join(QLatin1Char('\n')).toStdString();
        if (calls.size() >= 1) {
            EXPECT_TRUE(calls[0].startsWith(QStringLiteral("docker info --format "))) << what;
        }
        if (calls.size() >= 2) {
            EXPECT_EQ(calls[1], QStringLiteral("docker compose version --short")) << what;
        }
    }
}
