// The sample payload's scripts on their own: the flags they accept, their syntax, the settings they write and keep,
// and the error, fix and code of every failure, run by bash against the fake docker.
#include "Engine/LogParser.h"
#include "Environment/Requirements.h"
#include "Installation/EnvFile.h"
#include "ScriptOptions.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The payload in the source tree is only read, copied or syntax-checked. Every script run in these
// tests works on a copy, because an install writes settings, secrets and VERSION into its own
// folder.
QString payloadSource() {
    return TestSupport::sourceDir() + QStringLiteral("/payload");
}

QString readText(const QString& file) {
    return QString::fromUtf8(TestSupport::readFile(file));
}

// A run that does not finish in time keeps status -1 and empty output, so a test that expects 0 or
// 1 fails instead of mistaking it for a result.
struct ScriptRun {
    int status = -1;
    QString output; // stdout and stderr together, as the installer reads them
};

// GoogleTest builds a new fixture for each test, so folders and the docker call log are never
// shared between tests. Runs within one test do share the log.
class PayloadScript : public ::testing::Test {
protected:
    // The folder is asserted first because the call log lives in it. The variables set here are
    // defaults that a single run can replace through run().
    void SetUp() override {
        ASSERT_TRUE(tmp.isValid());
        env = TestSupport::fakeDockerEnvironment(tmp.filePath(QStringLiteral("docker-calls.log")));
        // Most expected messages are the English ones, so the language must not depend on the
        // machine the tests run on.
        env.insert(QStringLiteral("ORVANTIC_LANG"), QStringLiteral("en"));
        env.insert(QStringLiteral("NO_COLOR"), QStringLiteral("1"));
        // A service that never becomes ready ends the run after about four seconds, well inside
        // the time limit of run(). Cases that need another limit set their own.
        env.insert(QStringLiteral("ORVANTIC_WAIT_SECONDS"), QStringLiteral("4"));
    }

    // A fresh installation folder holding a copy of the payload.
    QString copyPayload(const QString& name) {
        // Use a new name for each independent case. A name used twice would copy over the earlier
        // folder and leave its settings file in place, so the next run would be an update and not
        // a fresh install.
        QString dir = tmp.filePath(name);
        QDir().mkpath(dir);
        QProcess cp;
        // The trailing "/." copies what the payload folder holds, hidden files included, straight
        // into dir. Without it cp would create dir/payload, as dir already exists. -a keeps the
        // file modes.
        cp.start(QStringLiteral("/bin/cp"), {QStringLiteral("-a"), payloadSource() + QStringLiteral("/."), dir});
        cp.waitForFinished(30000);
        return dir;
    }

    // Runs one script of a copied payload to its end and returns what it printed. It waits for the
    // process, so a test that must act in the middle of a run has to drive its own QProcess, as
    // the signal test at the end does.
    ScriptRun run(const QString& dir, const QString& script, const QStringList& args,
                  const QMap<QString, QString>& extraEnv = {}) {
        QProcessEnvironment e = env;
        // Inserted after the fixture's values, so an entry here wins: ORVANTIC_LANG=tr replaces
        // the default en for this run alone.
        for (auto it = extraEnv.begin(); it != extraEnv.end(); ++it)
            e.insert(it.key(), it.value());
        QProcess p;
        p.setProcessEnvironment(e);
        p.setWorkingDirectory(dir);
        // One merged channel keeps headings and errors in the order they were written, which
        // LogParser and the line-anchored checks read.
        p.setProcessChannelMode(QProcess::MergedChannels);
        // With no terminal and an empty stdin, a question gets end of file at once and cannot hold
        // the test until the time limit.
        p.setStandardInputFile(QProcess::nullDevice());
        // Bash is named explicitly, so the result does not depend on the script's executable bit
        // or its first line.
        p.start(QStringLiteral("/bin/bash"), QStringList{dir + QLatin1Char('/') + script} + args);
        ScriptRun r;
        // False after 60 seconds or when bash could not start. The QProcess destructor then kills
        // a process that is still running.
        if (!p.waitForFinished(60000))
            return r;
        r.status = p.exitCode();
        r.output = QString::fromUtf8(p.readAll());
        return r;
    }

    // Reads the settings back from disk with the installer's own parser, so comparisons are by key
    // and ignore comments and line order. Checks on the exact text read the file itself.
    QMap<QString, QString> settings(const QString& dir) {
        return EnvFile::parse(readText(dir + QStringLiteral("/deploy/docker/.env")));
    }

    // Deletes the folder and everything in it when the fixture goes away.
    QTemporaryDir tmp;
    QProcessEnvironment env;
};

} // namespace

// install.sh must match exactly: a flag that only one side knows fails the test in either
// direction. uninstall.sh need only contain the installer's flags and may accept more.
TEST_F(PayloadScript, ScriptsAcceptEveryFlagTheInstallerPasses) {
    EXPECT_EQ(ScriptOptions::parse(readText(payloadSource() + QStringLiteral("/install.sh"))),
              ScriptOptions::installFlags());
    const QSet<QString> uninstall = ScriptOptions::parse(readText(payloadSource() + QStringLiteral("/uninstall.sh")));
    EXPECT_TRUE(uninstall.contains(ScriptOptions::uninstallFlags()))
        << QStringList(uninstall.values()).join(' ').toStdString();
}

TEST_F(PayloadScript, ScriptsAreValidBashAndKnowTheirVersion) {
    const QString version = readText(payloadSource() + QStringLiteral("/VERSION")).trimmed();
    // The number is also written out in the failure table below, in the code pattern and in the
    // image name of the pull message. A new version has to change all of them together.
    EXPECT_EQ(version, QStringLiteral("1.3.0"));
    const QString fixtures = TestSupport::fixturesDir();
    const QStringList scripts = {payloadSource() + QStringLiteral("/install.sh"),
                                 payloadSource() + QStringLiteral("/uninstall.sh"),
                                 fixtures + QStringLiteral("/bin/docker"),
                                 fixtures + QStringLiteral("/payloads/failing/install.sh"),
                                 fixtures + QStringLiteral("/payloads/silent-fail/install.sh"),
                                 fixtures + QStringLiteral("/payloads/faults/install.sh"),
                                 fixtures + QStringLiteral("/payloads/setup-code/install.sh")};
    for (const QString& script : scripts) {
        QProcess bash;
        bash.setProcessChannelMode(QProcess::MergedChannels);
        // With -n bash parses the script without running a command, so this is harmless even for
        // the fixtures that are meant to fail.
        bash.start(QStringLiteral("/bin/bash"), {QStringLiteral("-n"), script});
        ASSERT_TRUE(bash.waitForFinished(30000));
        EXPECT_EQ(bash.exitCode(), 0) << script.toStdString() << ": " << bash.readAll().toStdString();
    }
    // The error codes name the version the scripts belong to.
    for (const char* name : {"install.sh", "uninstall.sh"})
        EXPECT_TRUE(readText(payloadSource() + QLatin1Char('/') + QLatin1String(name))
                        .contains(QStringLiteral("readonly SCRIPT_VERSION=\"%1\"").arg(version)))
            << name;
}

// Every failure prints an error line, a fix line and a code that names the line of the script that failed.
TEST_F(PayloadScript, FailuresNameTheirFixAndTheirLine) {
    // Split so that line N of the script is at index N - 1. The copies are unchanged, so line
    // numbers reported by a run fit this text.
    const QStringList scriptLines = readText(payloadSource() + QStringLiteral("/install.sh")).split(QLatin1Char('\n'));
    const QStringList ok = {QStringLiteral("docker"), QStringLiteral("--yes")};
    // Each row is one run and the one message it must end with. Rows with a bad flag value such as
    // --port 0 leave out --yes on purpose: they expect the flag's own error, so flags must be
    // judged before confirmation is asked for.
    const struct {
        QStringList args;
        QMap<QString, QString> env;
        QString message;
        QByteArray settings = {}; // an existing settings file
    } cases[] = {
        {{"docker", "--port", "0"}, {}, QStringLiteral("Not a valid port for --port: 0")},
        {{"docker", "--grpc-port", "65536"}, {}, QStringLiteral("Not a valid port for --grpc-port: 65536")},
        {{"docker", "--runners", "65"}, {}, QStringLiteral("Runners must be between 1 and 64: 65")},
        {{"docker", "--port"}, {}, QStringLiteral("--port needs a value.")},
        {{"docker", "--tower", "maybe"}, {}, QStringLiteral("--tower takes only on or off: maybe")},
        {{"docker", "--bogus"}, {}, QStringLiteral("Unknown option: --bogus")},
        {{"--yes"}, {}, QStringLiteral("No installation target was given.")},
        // No --yes and no terminal to ask on (stdin is /dev/null): refused, as uninstall.sh does.
        {{"docker"}, {}, QStringLiteral("No confirmation was given.")},
        {{"docker", "--admin-email", "a b@example.com"},
         {},
         QStringLiteral("Not a valid e-mail address: a b@example.com")},
        {{"docker", "--yes", "--admin-email", "ada@example.com"},
         {},
         QStringLiteral("The administrator password is missing or shorter than 8 characters.")},
        {{"docker", "--version", "1.3;rm -rf x"}, {}, QStringLiteral("Not a valid version: 1.3;rm -rf x")},
        {{"docker", "--image", "$(id)"}, {}, QStringLiteral("Not a valid image name: $(id)")},
        {{"docker", "--yes", "--port", "9000", "--grpc-port", "9000"},
         {},
         QStringLiteral("The ports must differ (web 9000, runner 9000, Redad 4318).")},
        {ok,
         {},
         QStringLiteral("The settings file holds an invalid value: ORVANTIC_RUNNERS=many"),
         "ORVANTIC_SECRET_KEY=k\nORVANTIC_RUNNERS=many\n"},
        {ok, {{"FAKE_DOCKER_STATE", "stopped"}}, QStringLiteral("Docker is not running.")},
        {ok, {{"FAKE_DOCKER_COMPOSE", "broken"}}, QStringLiteral("Docker Compose was not found.")},
        {ok,
         {{"FAKE_DOCKER_COMPOSE_VERSION", "2.19.1"}},
         QStringLiteral("Docker Compose 2.19.1 is too old; 2.20 or later is needed.")},
        {ok,
         {{"FAKE_DOCKER_FAIL_ON", "pull"}},
         QStringLiteral("Could not pull the Orvantic images (orvantic/orvantic:1.3.0).")},
        {ok, {{"FAKE_DOCKER_FAIL_ON", "up"}}, QStringLiteral("The Orvantic services could not be started.")},
        {ok, {{"FAKE_DOCKER_HEALTH", "unhealthy"}}, QStringLiteral("The web service is unhealthy.")},
        {ok,
         {{"FAKE_DOCKER_HEALTH", "starting"}, {"ORVANTIC_WAIT_SECONDS", "0"}},
         QStringLiteral("The web interface did not become ready within 0 seconds.")},
    };
    // Numbers the folders f1, f2 and so on, so no case sees the settings or leftovers of another.
    int n = 0;
    // A lambda, so that a failed ASSERT leaves only this case and the loop goes on with the next.
    // It takes auto because the row type has no name.
    const auto check = [&](const auto& c) {
        const QString dir = copyPayload(QStringLiteral("f%1").arg(++n));
        // Only a row that brings settings starts with a file written here; an empty value skips
        // the step.
        if (!c.settings.isEmpty())
            TestSupport::writeFile(dir + QStringLiteral("/deploy/docker/.env"), c.settings, 0600);
        const ScriptRun r = run(dir, QStringLiteral("install.sh"), c.args, c.env);
        const std::string what = c.args.join(' ').toStdString() + "\n" + r.output.toStdString();
        EXPECT_EQ(r.status, 1) << what;
        const std::optional<Failure> f = LogParser::failure(r.output);
        // Must stay an ASSERT: the lines below dereference the parsed failure.
        ASSERT_TRUE(f) << what;
        EXPECT_EQ(f->message, c.message) << what;
        EXPECT_FALSE(f->fix.isEmpty()) << what;
        // The code has the form OV-1.3.0-L57, where 57 stands for the script line that reported
        // the failure.
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("^OV-1\\.3\\.0-L(\\d+)$")).match(f->code);
        ASSERT_TRUE(m.hasMatch()) << what;
        // L57 gives index 56. value() returns an empty string for an index outside the list, so a
        // wrong number fails the next check instead of crashing the test.
        const QString failingLine = scriptLines.value(m.captured(1).toInt() - 1);
        // Finding $LINENO on that very line shows that the number was taken where the failure is
        // raised, and not inside a shared helper that would report the same line for every error.
        EXPECT_TRUE(failingLine.contains(QStringLiteral("$LINENO"))) << what << "line: " << failingLine.toStdString();
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        check(c);
    }
}

// The oldest Compose the script accepts is the one lib/requirements.sh names, and the installer's checks, reading the
// same file as data, judge every version as the script does.
TEST_F(PayloadScript, ComposeMinimumComesFromTheRequirementsFileTheChecksRead) {
    // Parts compare as numbers, not as text: 2.3.0 is below 2.20 because 3 < 20, and 10.0.0 is
    // above it. A leading v and a suffix such as -desktop.1 do not matter. A bare 2 is too old for
    // 2.20 while a bare 3 is enough, and text without numbers is refused.
    const struct {
        const char* minimum;
        const char* compose; // what `docker compose version --short` prints
        bool accepted;
    } cases[] = {
        {"2.20", "2.40.0", true},  {"2.20", "2.20.0", true},
        {"2.20", "v2.20.1", true}, {"2.20", "2.19.9", false},
        {"2.20", "2.3.0", false},  {"2.20", "1.29.2", false},
        {"2.20", "10.0.0", true},  {"2.20", "2.27.0-desktop.1", true},
        {"2.20", "2", false},      {"2.20", "3", true},
        {"2.20", "x.y", false},    {"2.41", "2.40.0", false},
        {"2.41", "2.41.0", true},  {"3.0", "2.99.9", false},
        {"3.0", "3.0.0", true},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.minimum);
        const QString dir = copyPayload(QStringLiteral("m%1").arg(++n));
        // Replaces the whole requirements file with one assignment, so the minimum can come from
        // nowhere else. The rows with 2.41 and 3.0 would expose a limit fixed in the script or in
        // the checks.
        const QByteArray file = QByteArray("COMPOSE_MINIMUM=") + c.minimum + "\n";
        TestSupport::writeFile(dir + QStringLiteral("/lib/requirements.sh"), file);
        const QString compose = QString::fromLatin1(c.compose);
        const ScriptRun r = run(dir, QStringLiteral("install.sh"), {QStringLiteral("docker"), QStringLiteral("--yes")},
                                {{QStringLiteral("FAKE_DOCKER_COMPOSE_VERSION"), compose}});
        const std::string what = std::string(c.minimum) + " / " + c.compose + "\n" + r.output.toStdString();
        const std::optional<Failure> f = LogParser::failure(r.output);
        const QString tooOld = QStringLiteral("Docker Compose %1 is too old; %2 or later is needed.")
                                   .arg(compose, QString::fromLatin1(c.minimum));
        // Accepted here means only that the run did not fail with this message; some other failure
        // would pass too. The next check closes that gap by asking for the line that names the
        // accepted version.
        EXPECT_EQ(!f || f->message != tooOld, c.accepted) << what;
        // The script names the version it accepted without a leading "v".
        const QString accepted = compose.startsWith(QLatin1Char('v')) ? compose.mid(1) : compose;
        // For v2.20.1 the output must hold the line "    Docker Compose 2.20.1". The line breaks
        // on both sides and the four spaces pin the whole line, so the error about a version that
        // is too old cannot match.
        EXPECT_EQ(r.output.contains(QStringLiteral("\n    Docker Compose ") + accepted + QLatin1Char('\n')), c.accepted)
            << what;
        // The same minimum and version go through the installer's own check, which must give the
        // same verdict as the script.
        const Requirements::Compose judged = Requirements::judge(compose, Requirements::composeMinimumIn(dir));
        EXPECT_EQ(judged == Requirements::Compose::ok, c.accepted) << what;
    }
}

// The missing file must be reported as such, with its full path, and not surface later as a
// strange Compose version error.
TEST_F(PayloadScript, WithoutItsRequirementsFileTheScriptStopsAtOnce) {
    const QString dir = copyPayload(QStringLiteral("no-requirements"));
    ASSERT_TRUE(QFile::remove(dir + QStringLiteral("/lib/requirements.sh")));
    const ScriptRun r = run(dir, QStringLiteral("install.sh"), {QStringLiteral("docker"), QStringLiteral("--yes")}, {});
    EXPECT_EQ(r.status, 1) << r.output.toStdString();
    const std::optional<Failure> f = LogParser::failure(r.output);
    ASSERT_TRUE(f) << r.output.toStdString();
    EXPECT_EQ(f->message, dir + QStringLiteral("/lib/requirements.sh could not be read."));
    EXPECT_EQ(f->fix, QStringLiteral("Copy the installation files again."));
    // No heading of a first step, whatever the total, may appear: the script has to stop before it
    // begins any work.
    EXPECT_FALSE(r.output.contains(QStringLiteral("==> [1/"))) << r.output.toStdString();
}

// Compares the raw text and not the parsed failure, because the translated markers themselves are
// under test.
TEST_F(PayloadScript, FailuresSpeakTheRunsLanguage) {
    const QString dir = copyPayload(QStringLiteral("tr"));
    const ScriptRun r = run(dir, QStringLiteral("install.sh"), {QStringLiteral("docker"), QStringLiteral("--yes")},
                            {{QStringLiteral("ORVANTIC_LANG"), QStringLiteral("tr")},
                             {QStringLiteral("FAKE_DOCKER_STATE"), QStringLiteral("stopped")}});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.output.contains(QStringLiteral("==> [1/6] Docker denetleniyor\n"))) << r.output.toStdString();
    EXPECT_TRUE(r.output.contains(QStringLiteral("\nHATA: Docker çalışmıyor.\nÇözüm: "))) << r.output.toStdString();
    // An English marker next to the Turkish one would mean that part of the failure output ignores
    // the language.
    EXPECT_FALSE(r.output.contains(QStringLiteral("ERROR: ")));
}

TEST_F(PayloadScript, FailureSummaryFileUnlessReportsAreOff) {
    // The empty row stands for a variable that is not set at all, which must behave like "on".
    const struct {
        const char* report;
        bool written;
    } cases[] = {{"", true}, {"on", true}, {"off", false}};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.report);
        const QString dir = copyPayload(QStringLiteral("r%1").arg(++n));
        QMap<QString, QString> e = {{QStringLiteral("FAKE_DOCKER_FAIL_ON"), QStringLiteral("up")}};
        if (*c.report)
            e.insert(QStringLiteral("ORVANTIC_REPORT"), QString::fromLatin1(c.report));
        const ScriptRun r =
            run(dir, QStringLiteral("install.sh"), {QStringLiteral("docker"), QStringLiteral("--yes")}, e);
        EXPECT_EQ(r.status, 1);
        // An absent summary reads as empty text, so this one check covers both the written and the
        // suppressed case.
        const QString summary = readText(dir + QStringLiteral("/orvantic-install-failure.txt"));
        EXPECT_EQ(!summary.isEmpty(), c.written) << c.report;
        if (c.written) {
            // The file must carry the same code as the output, so that both point to the same
            // script line.
            EXPECT_TRUE(summary.contains(LogParser::failure(r.output)->code)) << summary.toStdString();
        }
    }
}

// Installs twice into separate folders, because a well-formed secret could still be a constant;
// only comparing two installs shows that the values differ.
TEST_F(PayloadScript, FreshInstallWritesPrivateSettingsWithRandomSecrets) {
    QStringList codes;
    QStringList keys;
    for (const char* name : {"a", "b"}) {
        const QString dir = copyPayload(QString::fromLatin1(name));
        const ScriptRun r = run(dir, QStringLiteral("install.sh"), {QStringLiteral("docker"), QStringLiteral("--yes")});
        // An ASSERT, so both lists are sure to hold two entries when they are indexed after the
        // loop.
        ASSERT_EQ(r.status, 0) << r.output.toStdString();
        const QMap<QString, QString> s = settings(dir);
        // Exactly 64 lowercase hex digits, which is 32 bytes of key.
        EXPECT_TRUE(
            QRegularExpression(QStringLiteral("^[0-9a-f]{64}$")).match(s.value("ORVANTIC_SECRET_KEY")).hasMatch());
        // Three groups of four joined by hyphens, 14 characters in all, such as AB2C-DE3F-GH4J.
        // The alphabet has no I, L, O, 0 or 1, which are easily confused when the code is typed by
        // hand.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^([ABCDEFGHJKMNPQRSTUVWXYZ23456789]{4}-){2}"
                                                      "[ABCDEFGHJKMNPQRSTUVWXYZ23456789]{4}$"))
                        .match(s.value("ORVANTIC_SETUP_CODE"))
                        .hasMatch())
            << s.value("ORVANTIC_SETUP_CODE").toStdString();
        EXPECT_TRUE(r.output.contains(QStringLiteral("Setup code: ") + s.value("ORVANTIC_SETUP_CODE")));
        codes << s.value("ORVANTIC_SETUP_CODE");
        keys << s.value("ORVANTIC_SECRET_KEY");
        // Owner access only, for the settings, the info file and the secrets folder, since the
        // first two name or hold secrets of the installation.
        EXPECT_EQ(TestSupport::fileMode(dir + QStringLiteral("/deploy/docker/.env")), 0600);
        EXPECT_EQ(TestSupport::fileMode(dir + QStringLiteral("/orvantic-install-info.txt")), 0600);
        EXPECT_EQ(TestSupport::fileMode(dir + QStringLiteral("/deploy/docker/secrets")), 0700);
        const QString info = readText(dir + QStringLiteral("/orvantic-install-info.txt"));
        for (const QString& part : {QStringLiteral("http://localhost:8470"),
                                    dir + QStringLiteral("/deploy/docker/.env"), QStringLiteral("pg_dump")})
            EXPECT_TRUE(info.contains(part)) << part.toStdString() << "\n" << info.toStdString();
        // The info file may say where the settings are, but must not repeat the key.
        EXPECT_FALSE(info.contains(s.value("ORVANTIC_SECRET_KEY")));
    }
    EXPECT_NE(codes[0], codes[1]);
    EXPECT_NE(keys[0], keys[1]);
}

// Three runs on one folder build on each other: an install with nearly every setting changed, an
// update that passes only a version, and a repair that passes nothing. Their order matters, as
// each compares with the settings the one before left.
TEST_F(PayloadScript, UpdateKeepsSettingsAndSecretsAndChangesOnlyTheVersion) {
    const QString dir = copyPayload(QStringLiteral("u"));
    const QString password = QStringLiteral("correct horse battery");
    ScriptRun r = run(dir, QStringLiteral("install.sh"),
                      {"docker", "--yes", "--port", "9100", "--grpc-port", "9101", "--runners", "3", "--no-demo",
                       "--tower", "on", "--tower-port", "4400", "--updater", "on", "--admin-email", "ada@example.com",
                       "--image", "registry.example:5000/team/orvantic:1.2.0"},
                      {{QStringLiteral("ORVANTIC_ADMIN_PASSWORD"), password},
                       {QStringLiteral("ORVANTIC_COMPOSE_PROJECT"), QStringLiteral("orv-team")}});
    ASSERT_EQ(r.status, 0) << r.output.toStdString();
    // The password may not show up in the output, the settings or the arguments of a docker call,
    // and its secret file must read as empty once the install has succeeded.
    EXPECT_FALSE(r.output.contains(password));
    EXPECT_FALSE(readText(dir + QStringLiteral("/deploy/docker/.env")).contains(password));
    EXPECT_FALSE(TestSupport::readFile(tmp.filePath(QStringLiteral("docker-calls.log"))).contains(password.toUtf8()));
    EXPECT_EQ(TestSupport::readFile(dir + QStringLiteral("/deploy/docker/secrets/admin_password")), QByteArray());
    const QMap<QString, QString> first = settings(dir);
    EXPECT_EQ(first.value("ORVANTIC_SETUP_CODE"), QString()); // an administrator was given
    // No --version was given, so the version comes from the image tag. The tag follows the last
    // colon: registry.example:5000/team/orvantic:1.2.0 gives 1.2.0, although the registry's port
    // has a colon as well.
    EXPECT_EQ(first.value("ORVANTIC_VERSION"), QStringLiteral("1.2.0"));
    EXPECT_EQ(readText(dir + QStringLiteral("/VERSION")), QStringLiteral("1.2.0\n"));
    // Shows how flags reach Compose: --tower on and --updater on become profiles, --runners 3
    // becomes --scale runner=3, and the project name comes from the environment.
    EXPECT_TRUE(readText(tmp.filePath(QStringLiteral("docker-calls.log")))
                    .contains(QStringLiteral("docker compose -p orv-team -f deploy/docker/compose.yaml --env-file "
                                             "deploy/docker/.env --profile tower --profile updater up -d "
                                             "--remove-orphans --scale runner=3")));

    // Lines of the user's own survive; an update with a new version changes the image tag and nothing else.
    const QByteArray own = "# my own settings\nMY_OWN_SETTING=x\nMY_URL=http://host/?a=b\n";
    TestSupport::writeFile(dir + QStringLiteral("/deploy/docker/.env"),
                           TestSupport::readFile(dir + QStringLiteral("/deploy/docker/.env")) + own, 0600);
    // Ports, runners, profiles and image name are not passed again, so they can only survive if
    // the script reads them from the existing settings.
    r = run(dir, QStringLiteral("install.sh"),
            {QStringLiteral("docker"), QStringLiteral("--yes"), QStringLiteral("--version"), QStringLiteral("1.4.0")});
    ASSERT_EQ(r.status, 0) << r.output.toStdString();
    QMap<QString, QString> second = settings(dir);
    EXPECT_EQ(second.value("ORVANTIC_IMAGE"), QStringLiteral("registry.example:5000/team/orvantic:1.4.0"));
    // Compared byte by byte, so the comment line and the URL with its second equals sign must come
    // through unchanged and still end the file.
    EXPECT_TRUE(TestSupport::readFile(dir + QStringLiteral("/deploy/docker/.env")).endsWith(own));
    // Takes away the user's own keys and puts back the two values that were meant to change. What
    // is left must equal the first install, so any other added, lost or altered key fails the
    // test.
    second.remove("MY_OWN_SETTING");
    second.remove("MY_URL");
    second.insert("ORVANTIC_IMAGE", first.value("ORVANTIC_IMAGE"));
    second.insert("ORVANTIC_VERSION", first.value("ORVANTIC_VERSION"));
    EXPECT_EQ(second, first);
    EXPECT_EQ(readText(dir + QStringLiteral("/VERSION")), QStringLiteral("1.4.0\n"));

    // A repair (no flags) keeps everything, the version included.
    const QMap<QString, QString> before = settings(dir);
    r = run(dir, QStringLiteral("install.sh"), {QStringLiteral("docker"), QStringLiteral("--yes")});
    ASSERT_EQ(r.status, 0) << r.output.toStdString();
    QMap<QString, QString> after = settings(dir);
    EXPECT_EQ(after, before);
}

// One installation goes through a plain uninstall, a refused purge and a confirmed purge, in that
// order because the last removes the folder the others need.
TEST_F(PayloadScript, UninstallDeletesOnlyWithPurgeAndOnlyAnInstallationFolder) {
    const QString kept = copyPayload(QStringLiteral("kept"));
    ASSERT_EQ(run(kept, QStringLiteral("install.sh"), {QStringLiteral("docker"), QStringLiteral("--yes")}).status, 0);
    ScriptRun r = run(kept, QStringLiteral("uninstall.sh"), {QStringLiteral("docker"), QStringLiteral("--yes")});
    EXPECT_EQ(r.status, 0) << r.output.toStdString();
    EXPECT_TRUE(QFileInfo::exists(kept + QStringLiteral("/deploy/docker/.env")));

    // Without --yes and without a terminal to ask on, nothing happens.
    r = run(kept, QStringLiteral("uninstall.sh"), {QStringLiteral("docker"), QStringLiteral("--purge")});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(LogParser::failure(r.output));
    EXPECT_TRUE(QFileInfo::exists(kept + QStringLiteral("/deploy/docker/.env")));

    r = run(kept, QStringLiteral("uninstall.sh"),
            {QStringLiteral("docker"), QStringLiteral("--yes"), QStringLiteral("--purge")});
    EXPECT_EQ(r.status, 0) << r.output.toStdString();
    EXPECT_FALSE(QFileInfo::exists(kept));

    // A folder that does not hold our files is not deleted, even with --purge.
    const QString foreign = tmp.filePath(QStringLiteral("foreign"));
    // Builds a folder with only uninstall.sh and compose.yaml in their usual places. These two
    // must not be enough for it to count as an installation, or a purge would take the user's
    // other files along.
    QDir().mkpath(foreign + QStringLiteral("/deploy/docker"));
    QFile::copy(payloadSource() + QStringLiteral("/uninstall.sh"), foreign + QStringLiteral("/uninstall.sh"));
    QFile::copy(payloadSource() + QStringLiteral("/deploy/docker/compose.yaml"),
                foreign + QStringLiteral("/deploy/docker/compose.yaml"));
    TestSupport::writeFile(foreign + QStringLiteral("/precious.txt"), "keep me\n");
    r = run(foreign, QStringLiteral("uninstall.sh"),
            {QStringLiteral("docker"), QStringLiteral("--yes"), QStringLiteral("--purge")});
    EXPECT_EQ(r.status, 1) << r.output.toStdString();
    EXPECT_TRUE(LogParser::failure(r.output));
    EXPECT_TRUE(QFileInfo::exists(foreign + QStringLiteral("/precious.txt")));
}

namespace {

// The counts of the step headings of a run's output, in order.
QList<LogParser::StepCount> stepCounts(const QString& output) {
    QList<LogParser::StepCount> counts;
    for (const QString& line : output.split(QLatin1Char('\n')))
        if (const std::optional<LogParser::Step> step = LogParser::heading(line)) {
            // A heading without a count fails the test but does not stop it; the heading is then
            // left out of the list.
            EXPECT_TRUE(step->count) << line.toStdString();
            if (step->count)
                counts << *step->count;
        }
    return counts;
}

// The expected list for a complete run: countsUpTo(2) is 1 of 2, then 2 of 2. Comparing whole
// lists also catches a step that is skipped, repeated, out of order or counted against another
// total.
QList<LogParser::StepCount> countsUpTo(int total) {
    QList<LogParser::StepCount> counts;
    for (int k = 1; k <= total; ++k)
        counts << LogParser::StepCount{k, total};
    return counts;
}

} // namespace

TEST_F(PayloadScript, EveryStepHeadingCountsItsStepOfTheRun) {
    // An install in six steps; an uninstall in one, or two when it also deletes the data; in either language.
    const QString dir = copyPayload(QStringLiteral("steps"));
    // Both languages use the same folder, so the second install runs over what the plain uninstall
    // of the first round left behind.
    for (const char* lang : {"en", "tr"}) {
        SCOPED_TRACE(lang);
        const QMap<QString, QString> language = {{QStringLiteral("ORVANTIC_LANG"), QString::fromLatin1(lang)}};
        ScriptRun r =
            run(dir, QStringLiteral("install.sh"), {QStringLiteral("docker"), QStringLiteral("--yes")}, language);
        ASSERT_EQ(r.status, 0) << r.output.toStdString();
        EXPECT_EQ(stepCounts(r.output), countsUpTo(6)) << r.output.toStdString();
        r = run(dir, QStringLiteral("uninstall.sh"), {QStringLiteral("docker"), QStringLiteral("--yes")}, language);
        ASSERT_EQ(r.status, 0) << r.output.toStdString();
        EXPECT_EQ(stepCounts(r.output), countsUpTo(1)) << r.output.toStdString();
    }
    // The purge comes last because it deletes the folder together with the scripts.
    const ScriptRun r = run(dir, QStringLiteral("uninstall.sh"),
                            {QStringLiteral("docker"), QStringLiteral("--yes"), QStringLiteral("--purge")});
    ASSERT_EQ(r.status, 0) << r.output.toStdString();
    EXPECT_EQ(stepCounts(r.output), countsUpTo(2)) << r.output.toStdString();
}

TEST_F(PayloadScript, AdministratorPasswordLeavesTheDiskOnEveryFailure) {
    const QString password = QStringLiteral("correct horse battery");
    const QStringList args = {"docker", "--yes", "--admin-email", "ada@example.com"};
    const auto secretOf = [](const QString& dir) {
        return TestSupport::readFile(dir + QStringLiteral("/deploy/docker/secrets/admin_password"));
    };
    // Failures at different points: while pulling, while starting, and while waiting for health,
    // where the service is either reported unhealthy or runs out of time.
    const QMap<QString, QString> failures[] = {
        {{"FAKE_DOCKER_FAIL_ON", "pull"}},
        {{"FAKE_DOCKER_FAIL_ON", "up"}},
        {{"FAKE_DOCKER_HEALTH", "unhealthy"}},
        {{"FAKE_DOCKER_HEALTH", "starting"}, {"ORVANTIC_WAIT_SECONDS", "0"}},
    };
    int n = 0;
    // Copied by value, since the table is const and each run needs the password added to its
    // environment.
    for (QMap<QString, QString> e : failures) {
        e.insert(QStringLiteral("ORVANTIC_ADMIN_PASSWORD"), password);
        const QString dir = copyPayload(QStringLiteral("pw%1").arg(++n));
        const ScriptRun r = run(dir, QStringLiteral("install.sh"), args, e);
        EXPECT_EQ(r.status, 1) << r.output.toStdString();
        EXPECT_EQ(secretOf(dir), QByteArray()) << r.output.toStdString();
    }

    // Stopped by a signal while it waits for the web service: the password goes too, and the signal still ends it.
    const QString dir = copyPayload(QStringLiteral("pw-signal"));
    // Set up by hand as in run(), which returns only after the script has ended and so leaves no
    // chance to send a signal.
    QProcessEnvironment e = env;
    e.insert(QStringLiteral("ORVANTIC_ADMIN_PASSWORD"), password);
    e.insert(QStringLiteral("FAKE_DOCKER_HEALTH"), QStringLiteral("starting"));
    // Replaces the four seconds of the fixture, so the script is still waiting when the signal
    // arrives and does not fail by its own time limit first.
    e.insert(QStringLiteral("ORVANTIC_WAIT_SECONDS"), QStringLiteral("120"));
    QProcess p;
    p.setProcessEnvironment(e);
    p.setWorkingDirectory(dir);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.setStandardInputFile(QProcess::nullDevice());
    p.start(QStringLiteral("/bin/bash"), QStringList{dir + QStringLiteral("/install.sh")} + args);
    QByteArray output;
    // Ends when the fifth heading has appeared, the script has exited, or 30 seconds pass without
    // output. The output is collected, so a heading split over two reads is still found.
    while (!output.contains("==> [5/") && p.state() != QProcess::NotRunning && p.waitForReadyRead(30000))
        output += p.readAll();
    ASSERT_TRUE(output.contains("==> [5/")) << output.toStdString();
    // Proves that the password does reach the disk during a run. Without this, the checks for an
    // empty file would also pass if it were never written.
    EXPECT_EQ(secretOf(dir), password.toUtf8()) << "written for the product while the run is live";
    // On Unix this sends SIGTERM, which a script can catch to clean up.
    p.terminate();
    ASSERT_TRUE(p.waitForFinished(30000));
    // QProcess reports CrashExit when a process dies from a signal. A script that cleaned up and
    // then left with an ordinary exit code would give NormalExit and hide from its caller that it
    // was stopped.
    EXPECT_EQ(p.exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(secretOf(dir), QByteArray());
}
