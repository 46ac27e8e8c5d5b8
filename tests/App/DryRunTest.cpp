// The headless dry run end to end: the built program, the fake docker, one table of situations. Each case checks
// the lines on both streams, the status, and that nothing was created or asked for beyond Docker's two queries.
// (The same against a real engine: RealDockerTest.)
#include "Config/InstallConfig.h"
#include "Engine/InstallScript.h"
#include "HeadlessHarness.h"

#include <QDirIterator>
#include <QRegularExpression>
#include <QTcpServer>

namespace {

// Every file and folder under dir, relative to it, sorted.
QStringList tree(const QString& dir) {
    // Hidden and System bring in dot files and special files too. The iterator promises no order,
    // so the list is sorted to make two snapshots comparable. A folder that does not exist gives
    // an empty list.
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
    // The configuration goes through the installer's own decoding and command builder, so the
    // expected line follows each case's folder, port and other settings instead of being typed out
    // in the table.
    return QStringLiteral("would run: ") +
           InstallScript::commandLine(InstallConfig::decode(QJsonDocument(config).toJson()));
}

} // namespace

// Adds nothing to the harness but the suite's name; env, work and the run helpers used below come
// from there.
class DryRun : public HeadlessHarness {};

// Each row changes the standard configuration, prepares a situation, takes a snapshot of the
// folders, runs the program with --dry-run and compares streams, status, folders and Docker calls.
// The statuses are 0 when the run would go through, 1 when it would be refused, and 2 when the
// configuration or the payload cannot be used.
TEST_F(DryRun, TellsWhetherTheRunWouldGoThroughAndCreatesNothing) {
    // What check() prepares beyond the configuration. portTaken, dockerStopped and installation
    // change the surroundings, badConfig changes the file's content, and noPayload and
    // noRequirements change which program or payload is used.
    enum class Setup { none, portTaken, dockerStopped, installation, noPayload, badConfig, noRequirements };
    struct Case {
        const char* name;
        Setup setup;
        // Each key replaces the one of the same name; the others keep their standard values.
        QJsonObject changes; // over installConfig()
        const char* macOS;   // the stand-in system version ("" for the default, 14.0)
        int status;
        // An empty list also means that the run ends before its checks: check() then skips the
        // disk line and expects at most one Docker query.
        QStringList out; // "%dir", "%port", "%run" are filled in; a line ending in "…" is a prefix
        QStringList err;
        // Environment variables for this row only; check() clears the known ones before each case.
        QMap<QString, QString> docker = {}; // the fake docker's settings
    };
    const QString run = QStringLiteral("%run");
    const QString dockerLine = QStringLiteral("docker: 8 CPU, 16.0 GB, profile Medium");
    const QString resourcesEN = QStringLiteral("check: resources ok Resources: 8 CPUs, 16.0 GB RAM — Profile: Medium — "
                                               "up to 5,000 VUs, ~25,000 requests/s.");
    const QString resourcesTR = QStringLiteral("check: resources ok Kaynaklar: 8 CPU, 16.0 GB RAM — Profil: Orta — "
                                               "5.000 VU'ya kadar, ~25.000 istek/sn.");
    const QString neededEN = QStringLiteral("Docker Compose 2.20 or later is needed; update Docker Desktop.");
    const QString neededTR = QStringLiteral("Docker Compose 2.20 ya da yenisi gerekir; Docker Desktop'u güncelleyin.");
    // The order counts, as the lines are compared one by one. The disk line is given as a prefix
    // because its figure depends on the machine.
    const QStringList goesThrough = {
        dockerLine,
        QStringLiteral("check: system ok macOS 14.0"),
        QStringLiteral("check: docker ok Docker Desktop — Docker 28.5.1, Compose 2.40.0"),
        QStringLiteral("check: compose ok Docker Compose — 2.40.0"),
        resourcesEN,
        QStringLiteral("check: disk …"),
        run,
        QStringLiteral("RESULT: ok dry-run"),
    };
    // Builds the one-entry settings map for the rows that vary Compose.
    const auto compose = [](const char* setting, const char* value) {
        return QMap<QString, QString>{{QString::fromLatin1(setting), QString::fromLatin1(value)}};
    };
    // A failed check does not always refuse the run. macOS 13.6.9 gives "system fail" and still
    // ends in "RESULT: ok dry-run" with status 0, while Compose 2.19.1 ends in status 1 with no
    // "would run" line. 2.20.0 sits exactly on the limit and passes, and 1.29.2 passes only with
    // the payload that names no minimum. Rows refused for their folder, port or installation print
    // nothing on standard output.
    const Case cases[] = {
        {"would go through", Setup::none, {}, "", 0, goesThrough, {}},
        {"Turkish, on a system that is too old",
         Setup::none,
         {{QStringLiteral("uiLang"), QStringLiteral("tr")}},
         "13.6.9",
         0,
         {dockerLine, QStringLiteral("check: system fail macOS 13.6.9 — macOS 14 (Sonoma) ya da yenisi gerekir."),
          QStringLiteral("check: docker ok Docker Desktop — Docker 28.5.1, Compose 2.40.0"),
          QStringLiteral("check: compose ok Docker Compose — 2.40.0"), resourcesTR, QStringLiteral("check: disk …"),
          run, QStringLiteral("RESULT: ok dry-run")},
         {}},
        // The payload's script stops at once without the Compose it needs: so does the dry run, after its checks.
        {"Compose missing",
         Setup::none,
         {},
         "",
         1,
         {dockerLine, QStringLiteral("check: system ok macOS 14.0"),
          QStringLiteral("check: docker warn Docker Desktop — Docker 28.5.1. ") + neededEN,
          QStringLiteral("check: compose fail Docker Compose — not found"), resourcesEN,
          QStringLiteral("check: disk …")},
         {QStringLiteral("ERROR: Docker Compose was not found. ") + neededEN},
         compose("FAKE_DOCKER_COMPOSE", "broken")},
        {"Compose too old, Turkish",
         Setup::none,
         {{QStringLiteral("uiLang"), QStringLiteral("tr")}},
         "",
         1,
         {dockerLine, QStringLiteral("check: system ok macOS 14.0"),
          QStringLiteral("check: docker warn Docker Desktop — Docker 28.5.1, Compose 2.19.1. ") + neededTR,
          QStringLiteral("check: compose fail Docker Compose — 2.19.1"), resourcesTR, QStringLiteral("check: disk …")},
         {QStringLiteral("HATA: Docker Compose 2.19.1 çok eski. ") + neededTR},
         compose("FAKE_DOCKER_COMPOSE_VERSION", "2.19.1")},
        {"Compose exactly at the minimum",
         Setup::none,
         {},
         "",
         0,
         {dockerLine, QStringLiteral("check: system ok macOS 14.0"),
          QStringLiteral("check: docker ok Docker Desktop — Docker 28.5.1, Compose 2.20.0"),
          QStringLiteral("check: compose ok Docker Compose — 2.20.0"), resourcesEN, QStringLiteral("check: disk …"),
          run, QStringLiteral("RESULT: ok dry-run")},
         {},
         compose("FAKE_DOCKER_COMPOSE_VERSION", "2.20.0")},
        // A payload that names no minimum: only Compose's presence is judged.
        {"payload without a minimum",
         Setup::noRequirements,
         {},
         "",
         0,
         {dockerLine, QStringLiteral("check: system ok macOS 14.0"),
          QStringLiteral("check: docker ok Docker Desktop — Docker 28.5.1, Compose 1.29.2"),
          QStringLiteral("check: compose ok Docker Compose — 1.29.2"), resourcesEN, QStringLiteral("check: disk …"),
          run, QStringLiteral("RESULT: ok dry-run")},
         {},
         compose("FAKE_DOCKER_COMPOSE_VERSION", "1.29.2")},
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
    // QFile::copy() does not create missing folders, so the target's folder has to be there first.
    QDir().mkpath(QFileInfo(bareProgram).absolutePath());
    ASSERT_TRUE(QFile::copy(TestSupport::installerBinary(), bareProgram));
    // The copy must be executable by its owner, or the noPayload case could not start it.
    QFile::setPermissions(bareProgram, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // The payload without its requirements file.
    const QString noRequirements = path(QStringLiteral("payload-without-requirements"));
    QProcess copy;
    // With -a the copy keeps file modes and links, so it differs from the built payload only by
    // the file removed below.
    copy.start(QStringLiteral("/bin/cp"), {QStringLiteral("-a"), TestSupport::builtPayloadDir(), noRequirements});
    ASSERT_TRUE(copy.waitForFinished(30000) && copy.exitCode() == 0);
    // Asserted, because with the file still in place the row for Compose 1.29.2 would be judged
    // against a minimum.
    ASSERT_TRUE(QFile::remove(noRequirements + QStringLiteral("/lib/requirements.sh")));

    const QString home = path(QStringLiteral("home"));
    // Numbers the cases, so each one gets its own installation folder and configuration file: dir1
    // with dry-1.json, dir2 with dry-2.json and so on.
    int n = 0;
    // An ASSERT inside this lambda leaves only the lambda, so a case that cannot be set up fails
    // alone and the loop below goes on with the next.
    const auto check = [&](const Case& c) {
        // The log of Docker calls would otherwise still hold those of the case before, and the
        // count at the end would be wrong.
        QFile::remove(dockerLogPath());
        // env belongs to the fixture and outlives a case, so a setting of one row has to be taken
        // out before the next is applied.
        for (const char* setting : {"FAKE_DOCKER_STATE", "FAKE_DOCKER_COMPOSE", "FAKE_DOCKER_COMPOSE_VERSION"})
            env.remove(QString::fromLatin1(setting));
        for (auto it = c.docker.begin(); it != c.docker.end(); ++it)
            env.insert(it.key(), it.value());
        env.remove(QStringLiteral("ORVANTIC_MACOS_VERSION"));
        // Tests the first character: for "" that is the terminating zero, so the variable stays
        // unset and the default version applies.
        if (*c.macOS)
            env.insert(QStringLiteral("ORVANTIC_MACOS_VERSION"), QString::fromLatin1(c.macOS));

        QJsonObject config = installConfig(QStringLiteral("dir%1").arg(++n));
        for (auto it = c.changes.begin(); it != c.changes.end(); ++it)
            config[it.key()] = it.value();
        // Read after the changes are applied, so %dir stands for the folder the case really asks
        // for.
        const QString dir = config[QStringLiteral("dir")].toString();
        const int port = config[QStringLiteral("port")].toInt();
        // Lives until the end of check(), so the port stays taken for the whole run and is given
        // back before the next case.
        QTcpServer listener;
        if (c.setup == Setup::portTaken) {
            ASSERT_TRUE(listener.listen(QHostAddress(QHostAddress::LocalHost), quint16(port)));
        }
        if (c.setup == Setup::dockerStopped)
            env.insert(QStringLiteral("FAKE_DOCKER_STATE"), QStringLiteral("stopped"));
        // Has to come before the snapshots, so that the installation's own files count as already
        // there.
        if (c.setup == Setup::installation)
            makeInstallation(dir, port);
        // Taken after the set-up and before the program starts, so any difference later comes from
        // the run itself.
        const QStringList dirBefore = tree(dir);
        const QStringList homeBefore = tree(home);

        // The file lies beside the home folder and not in it, so writing it does not show up in
        // the home snapshot.
        const QString configPath = path(QStringLiteral("dry-%1.json").arg(n));
        // "[]" is well-formed JSON but not an object, so the bad configuration is refused for its
        // shape and not for a syntax error.
        TestSupport::writeFile(configPath,
                               c.setup == Setup::badConfig ? QByteArray("[]") : QJsonDocument(config).toJson());
        const QStringList args = {QStringLiteral("--dry-run"), QStringLiteral("--headless-config"), configPath};
        // The bare copy is started directly and without --payload; every other case names its
        // payload, so none depends on what lies beside the program.
        const HeadlessResult r =
            c.setup == Setup::noPayload
                ? HeadlessResult{TestSupport::runProcess(bareProgram, args, env, work.path())}
                : runRaw(args + QStringList{QStringLiteral("--payload"), c.setup == Setup::noRequirements
                                                                             ? noRequirements
                                                                             : TestSupport::builtPayloadDir()});
        const std::string what = std::string(c.name) + "\n" + r.transcript();

        EXPECT_EQ(r.status, c.status) << what;
        // Takes the list by value, so the placeholders are filled in on a copy and the table's row
        // stays as written.
        const auto expand = [&](QStringList lines) {
            for (QString& l : lines)
                l.replace(QStringLiteral("%run"), wouldRun(config))
                    .replace(QStringLiteral("%dir"), dir)
                    .replace(QStringLiteral("%port"), QString::number(port))
                    .replace(QStringLiteral("%config"), configPath);
            return lines;
        };
        const auto matches = [](const QStringList& actual, const QStringList& expected) {
            // Checked first: it keeps the indexing below in range and makes one line too many fail
            // just like one that is missing.
            if (actual.size() != expected.size())
                return false;
            for (qsizetype i = 0; i < actual.size(); ++i) {
                const QString& e = expected[i];
                // The ellipsis is a single character, so chopped(1) removes just that: "check:
                // disk …" asks for a line starting with "check: disk ", space included. Any other
                // line must be equal in full.
                if (e.endsWith(QStringLiteral("…")) ? !actual[i].startsWith(e.chopped(1)) : actual[i] != e)
                    return false;
            }
            return true;
        };
        EXPECT_TRUE(matches(r.outLines(), expand(c.out))) << what;
        EXPECT_TRUE(matches(r.errLines(), expand(c.err))) << what;
        if (!c.out.isEmpty()) {
            // value(0) gives an empty string when there is no such line, which then fails the
            // pattern instead of reading past the end. How much space is free depends on the
            // machine, so both ok and warn are accepted, a warning only with a text after its
            // second dash.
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
        // Two queries when the checks were printed, even with Compose missing. One when Docker is
        // stopped, since the first query already settles it. None for the rest: a taken port or a
        // refused folder ends the run before Docker is asked.
        const qsizetype queries = !c.out.isEmpty() ? 2 : c.setup == Setup::dockerStopped ? 1 : 0;
        EXPECT_EQ(calls.size(), queries) << what << "\n" << calls.join(QLatin1Char('\n')).toStdString();
        // EXPECT_EQ above does not stop the case, so the size is tested before each element is
        // read.
        if (calls.size() >= 1) {
            EXPECT_TRUE(calls[0].startsWith(QStringLiteral("docker info --format "))) << what;
        }
        if (calls.size() >= 2) {
            EXPECT_EQ(calls[1], QStringLiteral("docker compose version --short")) << what;
        }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        check(c);
    }
}
