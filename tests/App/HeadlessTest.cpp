// The headless mode end to end, on the paths that succeed: the built program, the sample payload or a quick fixture
// payload, and the fake docker.
#include "Config/PortProbe.h"
#include "HeadlessHarness.h"
#include "Installation/EnvFile.h"
#include "Installation/ExistingInstall.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace {

// Parses the settings file afresh on each call, so a map taken before a later run stays as a
// snapshot to compare with.
QMap<QString, QString> envOf(const QString& dir) {
    return EnvFile::parse(QString::fromUtf8(TestSupport::readFile(ExistingInstall::envPath(dir))));
}

} // namespace

// Adds nothing to the harness; it only gives these tests a suite name of their own. GoogleTest
// builds a new fixture object for each test, so changes to members such as env do not reach the
// next one.
class Headless : public HeadlessHarness {};

TEST_F(Headless, FreshInstallOfTheSamplePayload) {
    // The ports are read back from the generated configuration, so the expected lines below are
    // built from the same values the program was given.
    const QJsonObject config = installConfig();
    const QString dir = config[QStringLiteral("dir")].toString();
    const QString port = QString::number(config[QStringLiteral("port")].toInt());
    const QString grpc = QString::number(config[QStringLiteral("grpcPort")].toInt());

    const HeadlessResult r = run(config, TestSupport::builtPayloadDir());
    ASSERT_EQ(r.status, 0) << r.transcript();
    EXPECT_TRUE(r.err.isEmpty()) << r.transcript();

    const QStringList lines = r.outLines();
    // The next checks index lines[0] to lines[3]; stopping here on shorter output keeps them
    // inside the list and prints the transcript instead.
    ASSERT_GE(lines.size(), 4) << r.transcript();
    EXPECT_EQ(lines[0], QStringLiteral("docker: 8 CPU, 16.0 GB, profile Medium"));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("log: "))) << lines[1].toStdString();
    EXPECT_EQ(lines[2], QStringLiteral("==> Copying the files: ") + dir);
    // Compared as a whole line, so a missing, extra or reordered option fails. The runner count of
    // 2 here must come back as "--scale runner=2" in the docker calls below.
    EXPECT_EQ(lines[3], QStringLiteral("$ ") + dir + QStringLiteral("/install.sh docker --yes --port ") + port +
                            QStringLiteral(" --grpc-port ") + grpc +
                            QStringLiteral(" --runners 2 --with-demo --tower off --updater off"));
    // The script counts its steps in their headings.
    for (const char* step : {"==> [1/6] Checking Docker", "==> [2/6] Preparing the settings",
                             "==> [3/6] Pulling the images", "==> [4/6] Starting the services",
                             "==> [5/6] Waiting for the web interface", "==> [6/6] Finishing the installation"})
        EXPECT_TRUE(lines.contains(QString::fromUtf8(step))) << step << "\n" << r.transcript();

    // The last line carries the address and the setup code the installation wrote.
    const QMap<QString, QString> env = envOf(dir);
    const QString code = env.value(QStringLiteral("ORVANTIC_SETUP_CODE"));
    // Three groups of four joined by dashes, 14 characters in all, as in ABCD-EFGH-JKMN. The
    // alphabet leaves out I, L, O, 0 and 1, so a code containing one of those fails.
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^[ABCDEFGHJKMNPQRSTUVWXYZ23456789]{4}(-[ABCDEFGHJKMNPQRSTUVWXYZ23456789]"
                                          "{4}){2}$"))
            .match(code)
            .hasMatch())
        << code.toStdString();
    EXPECT_EQ(r.lastOutLine(),
              QStringLiteral("RESULT: ok http://localhost:") + port + QStringLiteral(" setup-code ") + code);
    // Together with the check of the last line, this proves that no earlier line already announced
    // a result.
    EXPECT_EQ(r.outLinesStartingWith(QStringLiteral("RESULT: ")).size(), 1);

    // What the installation left behind.
    EXPECT_EQ(env.value(QStringLiteral("ORVANTIC_PORT")), port);
    EXPECT_EQ(env.value(QStringLiteral("ORVANTIC_GRPC_PORT")), grpc);
    EXPECT_EQ(env.value(QStringLiteral("ORVANTIC_IMAGE")), QStringLiteral("orvantic/orvantic:1.3.0"));
    // Only the length can be checked here; that the key survives later runs is covered by the
    // whole-life test.
    EXPECT_EQ(env.value(QStringLiteral("ORVANTIC_SECRET_KEY")).size(), 64);
    EXPECT_EQ(TestSupport::fileMode(ExistingInstall::envPath(dir)), 0600);
    EXPECT_EQ(TestSupport::fileMode(dir + QStringLiteral("/orvantic-install-info.txt")), 0600);
    EXPECT_EQ(TestSupport::readFile(dir + QStringLiteral("/VERSION")), "1.3.0\n");
    const std::optional<ExistingInstall> installed = ExistingInstall::detect(dir);
    // The optional is dereferenced on the next line, so the test has to stop here if no
    // installation was recognised.
    ASSERT_TRUE(installed);
    EXPECT_EQ(installed->version, QStringLiteral("1.3.0"));

    // Docker was asked by the checks and then driven by the script.
    const QStringList calls = dockerCalls();
    // The list's contains() compares whole entries, so this prefix plus the subcommand must equal
    // the logged call exactly, including the project name, both file paths and the demo profile.
    const QString compose = QStringLiteral("docker compose -p orvantic -f deploy/docker/compose.yaml --env-file "
                                           "deploy/docker/.env --profile demo ");
    EXPECT_TRUE(calls.contains(compose + QStringLiteral("pull"))) << calls.join('\n').toStdString();
    EXPECT_TRUE(calls.contains(compose + QStringLiteral("up -d --remove-orphans --scale runner=2")))
        << calls.join('\n').toStdString();

    // The log is private and holds every line that was printed between the "log:" line and the result.
    const QString log = r.logPath();
    EXPECT_EQ(TestSupport::fileMode(log), 0600);
    const QStringList logLines = HeadlessResult::linesOf(TestSupport::readFile(log));
    // Drops the docker and log lines at the front and the RESULT line at the back: of 10 printed
    // lines, mid(2, 7) keeps indexes 2 to 8. Comparing the lists also fixes the order.
    EXPECT_EQ(logLines, lines.mid(2, lines.size() - 3));
}

TEST_F(Headless, DockerLineReportsResourcesAndTheEnglishProfileName) {
    const struct {
        const char* info;
        const char* lang;
        const char* line;
    } cases[] = {
        {"8|17179869184|28.5.1", "en", "docker: 8 CPU, 16.0 GB, profile Medium"},
        {"8|17179869184|28.5.1", "tr", "docker: 8 CPU, 16.0 GB, profile Medium"},
        {"2|8232902656|27.4.0", "en", "docker: 2 CPU, 7.7 GB, profile Trial"},
        {"16|34359738368|28.0.0", "tr", "docker: 16 CPU, 32.0 GB, profile Large"},
        {"1|1073741824|27.0.0", "en", "docker: 1 CPU, 1.0 GB, profile -"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.info);
        env.insert(QStringLiteral("FAKE_DOCKER_INFO"), QString::fromLatin1(c.info));
        // A new folder for each case (dir1, dir2, ...) keeps every run a fresh install; in a
        // shared one, the second case would meet the first one's installation.
        QJsonObject config = installConfig(QStringLiteral("dir%1").arg(++n));
        config[QStringLiteral("uiLang")] = QString::fromLatin1(c.lang);
        const HeadlessResult r = run(config, fixturePayload(QStringLiteral("setup-code")));
        EXPECT_EQ(r.status, 0) << r.transcript();
        // value(0) gives an empty string when nothing was printed, so the check fails normally
        // instead of indexing past the end.
        EXPECT_EQ(r.outLines().value(0), QString::fromUtf8(c.line)) << c.info;
    }
}

TEST_F(Headless, ConfigurationWithOnlyTheFolderInstallsWithTheDefaults) {
    // The point is to leave the ports out of the configuration, so the test cannot choose free
    // ones. If either default is in use, the install could fail for reasons unrelated to the
    // defaults, so the test is skipped.
    if (PortProbe::isBusy(8470) || PortProbe::isBusy(8471))
        GTEST_SKIP() << "ports 8470/8471 are taken on this machine";
    const QString dir = path(QStringLiteral("defaults"));
    const HeadlessResult r =
        run(QJsonObject{{QStringLiteral("dir"), dir}}, fixturePayload(QStringLiteral("setup-code")));
    ASSERT_EQ(r.status, 0) << r.transcript();
    // The only place where each default is spelled out: both ports, two runners, the demo on,
    // tower and updater off. A changed default has to be changed here too.
    EXPECT_TRUE(
        r.outLines().contains(QStringLiteral("$ ") + dir +
                              QStringLiteral("/install.sh docker --yes --port 8470 --grpc-port 8471 --runners 2 "
                                             "--with-demo --tower off --updater off")))
        << r.transcript();
    EXPECT_EQ(r.lastOutLine(), QStringLiteral("RESULT: ok http://localhost:8470 setup-code ABCD-EFGH-JKMN"));
}

TEST_F(Headless, AnAdministratorMeansNoSetupCodeAndThePasswordStaysSecret) {
    // The non-ASCII letter makes the encoding matter: the searches below look for the UTF-8 bytes,
    // in which that letter takes two.
    const QString password = QStringLiteral("s3cret-Pässwort!");
    const struct {
        QString payload;
        bool payloadWritesCode; // the quick fixture writes a setup code even with an administrator
    } cases[] = {
        {TestSupport::builtPayloadDir(), false},
        {fixturePayload(QStringLiteral("setup-code")), true},
    };
    // Numbers the folders in case order, so admin1 belongs to the sample payload. The checks after
    // the loop rely on that; reordering the cases would point them at the quick fixture's folder.
    int n = 0;
    // A failed ASSERT returns only from this lambda, so the remaining case still runs.
    const auto check = [&](const auto& c) {
        QJsonObject config = installConfig(QStringLiteral("admin%1").arg(++n));
        config[QStringLiteral("adminEmail")] = QStringLiteral("ada@example.com");
        config[QStringLiteral("adminPassword")] = password;
        const QString dir = config[QStringLiteral("dir")].toString();
        const QString port = QString::number(config[QStringLiteral("port")].toInt());

        const HeadlessResult r = run(config, c.payload);
        ASSERT_EQ(r.status, 0) << r.transcript();
        // Holds for both payloads: even when the fixture has written a setup code, the result line
        // leaves it out because an administrator was configured.
        EXPECT_EQ(r.lastOutLine(), QStringLiteral("RESULT: ok http://localhost:") + port);
        EXPECT_EQ(!ExistingInstall::readSetupCode(dir).isEmpty(), c.payloadWritesCode);
        // filter() matches substrings, so this counts the output lines that carry the option: the
        // address is passed on the command line, once, unlike the password.
        EXPECT_TRUE(r.outLines().filter(QStringLiteral(" --admin-email ada@example.com")).size() == 1)
            << r.transcript();

        // Never on the command line, in the output, in the log or in the settings file.
        const QByteArray secret = password.toUtf8();
        EXPECT_FALSE(r.out.contains(secret));
        EXPECT_FALSE(r.err.contains(secret));
        EXPECT_FALSE(TestSupport::readFile(r.logPath()).contains(secret));
        EXPECT_FALSE(TestSupport::readFile(dockerLogPath()).contains(secret));
        EXPECT_FALSE(TestSupport::readFile(ExistingInstall::envPath(dir)).contains(secret));
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.payload.toStdString());
        check(c);
    }
    // The sample payload handed the password to the product through an owner-only file, emptied once it started.
    const QString secretFile = path(QStringLiteral("admin1/deploy/docker/secrets/admin_password"));
    EXPECT_EQ(TestSupport::fileMode(secretFile), 0600);
    EXPECT_EQ(TestSupport::readFile(secretFile), QByteArray());
    // The address is kept in the settings file, while the loop above showed that the password is
    // not.
    EXPECT_EQ(envOf(path(QStringLiteral("admin1"))).value(QStringLiteral("ORVANTIC_ADMIN_EMAIL")),
              QStringLiteral("ada@example.com"));
}

// Install, update, repair with a missing script, and both kinds of uninstall, one after the other on one folder.
TEST_F(Headless, SamplePayloadThroughItsWholeLife) {
    // One configuration is altered from step to step, and a field keeps its value until it is set
    // again or removed. The port of 1 set for the first update therefore stays in it for all later
    // runs.
    QJsonObject config = installConfig();
    const QString dir = config[QStringLiteral("dir")].toString();
    const QString port = QString::number(config[QStringLiteral("port")].toInt());
    const QString payload = TestSupport::builtPayloadDir();

    HeadlessResult r = run(config, payload);
    ASSERT_EQ(r.status, 0) << r.transcript();
    // The baseline for the rest of the test: the update is compared with the whole map, the repair
    // with its secret key.
    const QMap<QString, QString> installed = envOf(dir);
    const QString code = installed.value(QStringLiteral("ORVANTIC_SETUP_CODE"));
    ASSERT_FALSE(code.isEmpty());

    // Update: the files are copied again, the settings and secrets stay, only the image's version changes.
    config[QStringLiteral("action")] = QStringLiteral("update");
    config[QStringLiteral("version")] = QStringLiteral("1.3.1");
    config[QStringLiteral("port")] = 1; // not looked at: the installation keeps its own port
    r = run(config, payload);
    ASSERT_EQ(r.status, 0) << r.transcript();
    EXPECT_TRUE(r.outLines().contains(QStringLiteral("==> Copying the files: ") + dir));
    // Only the version is passed. The line ends there, so no port, runner or demo option was
    // handed to the script.
    EXPECT_TRUE(
        r.outLines().contains(QStringLiteral("$ ") + dir + QStringLiteral("/install.sh docker --yes --version 1.3.1")))
        << r.transcript();
    // Shows the port of the first install, not the 1 in the configuration. The setup code is
    // absent although the settings file still holds it, as the map comparison below proves.
    EXPECT_EQ(r.lastOutLine(), QStringLiteral("RESULT: ok http://localhost:") + port);
    QMap<QString, QString> updated = envOf(dir);
    EXPECT_EQ(updated.value(QStringLiteral("ORVANTIC_IMAGE")), QStringLiteral("orvantic/orvantic:1.3.1"));
    // Puts the two values that may differ back to their old state, so that the comparison of the
    // whole maps catches any other key that was added, lost or changed. Both keys must exist in
    // the baseline: inserting a missing one would add an empty entry and make the maps unequal.
    updated.insert(QStringLiteral("ORVANTIC_IMAGE"), installed.value(QStringLiteral("ORVANTIC_IMAGE")));
    updated.insert(QStringLiteral("ORVANTIC_VERSION"), installed.value(QStringLiteral("ORVANTIC_VERSION")));
    EXPECT_EQ(updated, installed);
    EXPECT_EQ(ExistingInstall::detect(dir)->version, QStringLiteral("1.3.1"));

    // Repair copies nothing: without its script it cannot run, and says to update instead.
    QFile::remove(dir + QStringLiteral("/install.sh"));
    config[QStringLiteral("action")] = QStringLiteral("repair");
    // Without this the version from the update would still be in the configuration; the later runs
    // are meant to go without one.
    config.remove(QStringLiteral("version"));
    r = run(config, payload);
    EXPECT_EQ(r.status, 1) << r.transcript();
    const QString missing = dir + QStringLiteral("/install.sh was not found.");
    // mid(2) skips the docker and log lines. Exactly two lines may follow, so neither a copying
    // heading nor a "$" command line was printed. The result repeats the error's text, adds the
    // advice, and ends with an empty code.
    EXPECT_EQ(r.outLines().mid(2), QStringList({QStringLiteral("ERROR: ") + missing,
                                                QStringLiteral("RESULT: failed message=") + missing +
                                                    QStringLiteral(" fix=Choose Update instead of Repair; the files "
                                                                   "are copied again. code=")}))
        << r.transcript();
    EXPECT_FALSE(QFileInfo::exists(dir + QStringLiteral("/install.sh")));

    // Update brings the script back; a repair then runs with the installation's own settings.
    config[QStringLiteral("action")] = QStringLiteral("update");
    // Asserted at once, since the repair that follows needs the script this update copies back.
    ASSERT_EQ(run(config, payload).status, 0);
    config[QStringLiteral("action")] = QStringLiteral("repair");
    r = run(config, payload);
    ASSERT_EQ(r.status, 0) << r.transcript();
    EXPECT_TRUE(r.outLines().contains(QStringLiteral("$ ") + dir + QStringLiteral("/install.sh docker --yes")));
    // The key is compared with the one from the first install, so it has survived two updates and
    // a repair.
    EXPECT_EQ(envOf(dir).value(QStringLiteral("ORVANTIC_SECRET_KEY")),
              installed.value(QStringLiteral("ORVANTIC_SECRET_KEY")));

    // Uninstall keeping the data: the containers go, the folder and its keys stay.
    QFile::remove(dockerLogPath());
    config[QStringLiteral("action")] = QStringLiteral("uninstall");
    config[QStringLiteral("keepData")] = true;
    r = run(config, payload);
    ASSERT_EQ(r.status, 0) << r.transcript();
    EXPECT_EQ(r.lastOutLine(), QStringLiteral("RESULT: ok uninstalled"));
    EXPECT_TRUE(r.outLines().contains(QStringLiteral("$ ") + dir + QStringLiteral("/uninstall.sh docker --yes")));
    // Matching the end of the call also rules out a trailing "-v", the flag with which compose
    // removes volumes. The script's own command line does not show that choice.
    EXPECT_TRUE(dockerCalls().last().endsWith(QStringLiteral(" down --remove-orphans")))
        << dockerCalls().join('\n').toStdString();
    // The folder must still be recognised as an installation, which also gives the second
    // uninstall something to remove.
    EXPECT_TRUE(ExistingInstall::detect(dir));

    // Uninstall deleting the data: volumes, keys and the folder go.
    config[QStringLiteral("keepData")] = false;
    r = run(config, payload);
    ASSERT_EQ(r.status, 0) << r.transcript();
    EXPECT_EQ(r.lastOutLine(), QStringLiteral("RESULT: ok uninstalled"));
    // The docker log still holds the first uninstall's calls, so only the last entry tells the two
    // apart.
    EXPECT_TRUE(dockerCalls().last().endsWith(QStringLiteral(" down --remove-orphans -v")))
        << dockerCalls().join('\n').toStdString();
    EXPECT_FALSE(QFileInfo::exists(dir));
}

TEST_F(Headless, FolderUnderTheHomeOfNoUserIsNoFullPath) {
    QJsonObject config = installConfig();
    config[QStringLiteral("dir")] = QStringLiteral("~no-such-user-7x/orvantic");
    const HeadlessResult r = run(config, fixturePayload(QStringLiteral("setup-code")));
    EXPECT_EQ(r.status, 1) << r.transcript();
    // This refusal is looked for on stderr, whereas the failed repair above reported its error on
    // stdout.
    EXPECT_TRUE(r.err.contains("ERROR: The folder must be a full path.")) << r.transcript();
    // A path that was not expanded could have been created literally. Any entry with a tilde in
    // its name, hidden ones included, would show that.
    EXPECT_TRUE(QDir(work.path())
                    .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)
                    .filter(QStringLiteral("~"))
                    .isEmpty())
        << r.transcript();
}

TEST_F(Headless, PayloadGivenAsARelativePath) {
    const QJsonObject config = installConfig();
    const QString configPath = path(QStringLiteral("relative.json"));
    TestSupport::writeFile(configPath, QJsonDocument(config).toJson());
    // Started by hand rather than through run(), because the relative payload path only has a
    // meaning together with the working directory set below.
    QProcess p;
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(TestSupport::fixturesDir());
    p.start(TestSupport::installerBinary(), {QStringLiteral("--headless-config"), configPath,
                                             QStringLiteral("--payload"), QStringLiteral("payloads/setup-code")});
    // False if the program did not start or ran longer than 60 seconds; the exit code means
    // something only after it has finished.
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    EXPECT_TRUE(QFileInfo::exists(config[QStringLiteral("dir")].toString() + QStringLiteral("/install.sh")));
}

TEST_F(Headless, FolderUnderTheHomeFolderWrittenWithATilde) {
    // The expected paths assume that this folder is the program's HOME. The test does not set it,
    // so it depends on the environment the harness prepares.
    const QString home = path(QStringLiteral("home"));
    // The second folder has a space in its name, so the path must also stay in one piece all the
    // way through the script and the detection.
    const struct {
        const char* dir;
        QString expected;
    } cases[] = {
        {"~/orvantic", home + QStringLiteral("/orvantic")},
        {"~/a b/orvantic", home + QStringLiteral("/a b/orvantic")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dir);
        QJsonObject config = installConfig();
        config[QStringLiteral("dir")] = QString::fromUtf8(c.dir);
        const HeadlessResult r = run(config, fixturePayload(QStringLiteral("setup-code")));
        EXPECT_EQ(r.status, 0) << r.transcript();
        EXPECT_TRUE(r.outLines().contains(QStringLiteral("==> Copying the files: ") + c.expected)) << r.transcript();
        EXPECT_TRUE(ExistingInstall::detect(c.expected)) << c.dir;
        // Guards against the tilde being taken as an ordinary folder name under the test's work
        // folder.
        EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("~")))) << "no folder literally named ~";
    }
}
