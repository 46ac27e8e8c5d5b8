// Ctrl-C (SIGINT) and SIGTERM end a headless run at whatever moment they come: as soon as the run has begun (its log
// line is out, the copy or the script's start under way) or while the script runs. The script is interrupted and the
// run still ends with its one failed RESULT line. What the script started goes with it: a background child, which
// ignores SIGINT as a non-interactive shell's children do, is ended too, and no process of the script's group is left
// once the program has ended. Before the run (the checks, where `docker info` may hang) and in the dry run, each quit
// signal ends the docker command and the program at once, with a line that names the signal.
#include "HeadlessHarness.h"
#include "ProcessGroup.h"

#include <QDir>
#include <QProcess>

#include <csignal>
#include <sys/types.h>

namespace {

struct Moment {
    const char* name;
    int signal;
    const char* after;            // the output the signal waits for
    const char* result;           // the exact RESULT line, where the moment fixes it
    bool backgroundChild = false; // the script waits for a child it started in the background
};

using TestSupport::PrintTo; // cases are listed by name

// The script is interrupted as Ctrl-C would, whichever signal the installer got.
const char* const interrupted = "RESULT: failed message=The install script stopped with status 130. fix= code=";

class HeadlessInterrupt : public HeadlessHarness, public ::testing::WithParamInterface<Moment> {
protected:
    void TearDown() override { ProcessGroup::killAll(ProcessGroup::readId(groupFile())); }
    QString groupFile() const { return path(QStringLiteral("group")); }
};

TEST_P(HeadlessInterrupt, EndsTheRunWithAFailedResult) {
    const Moment moment = GetParam();
    const QString payload = path(QStringLiteral("slow-payload"));
    // The step line comes once the background child has been started, so the signal always finds it there.
    const QByteArray start = moment.backgroundChild ? "sleep 300 &\n" : "";
    const QByteArray wait = moment.backgroundChild ? "wait\n" : "sleep 60\n";
    TestSupport::writeFile(payload + QStringLiteral("/install.sh"),
                           "echo $$ > '" + groupFile().toUtf8() + "'\n" + start + "echo '==> [1] Waiting'\n" + wait +
                               "echo 'never printed'\n",
                           0755);
    const QString configPath = path(QStringLiteral("slow.json"));
    TestSupport::writeFile(configPath, QJsonDocument(installConfig()).toJson());

    QProcess p;
    p.setProcessEnvironment(env);
    p.start(TestSupport::installerBinary(),
            {QStringLiteral("--headless-config"), configPath, QStringLiteral("--payload"), payload});
    ASSERT_TRUE(p.waitForStarted(10000));
    QByteArray out;
    ASSERT_TRUE(TestSupport::waitUntil(
        [&] {
            out += p.readAllStandardOutput();
            return out.contains(moment.after);
        },
        30000))
        << out.data();
    ::kill(pid_t(p.processId()), moment.signal);
    ASSERT_TRUE(p.waitForFinished(30000)) << "the interrupt was not honoured";
    out += p.readAllStandardOutput();

    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 1) << out.data();
    const QStringList lines = HeadlessResult::linesOf(out);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines.last().startsWith(QStringLiteral("RESULT: failed message="))) << out.data();
    if (moment.result) {
        EXPECT_EQ(lines.last(), QString::fromUtf8(moment.result));
    }
    EXPECT_EQ(lines.filter(QStringLiteral("RESULT: ")).size(), 1) << out.data();
    EXPECT_FALSE(out.contains("never printed"));
    const pid_t group = ProcessGroup::readId(groupFile());
    if (moment.backgroundChild)
        ASSERT_GT(group, 1) << "the script ran";
    if (group > 1) {
        const QList<pid_t> left = ProcessGroup::members(group);
        EXPECT_TRUE(left.isEmpty()) << left.size() << " processes of the script's group are left";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Moments, HeadlessInterrupt,
    ::testing::Values(Moment{"SigintAtTheStart", SIGINT, "log: ", nullptr},
                      Moment{"SigtermAtTheStart", SIGTERM, "log: ", nullptr},
                      Moment{"SigintDuringTheScript", SIGINT, "==> [1] Waiting", interrupted},
                      Moment{"SigtermDuringTheScript", SIGTERM, "==> [1] Waiting", interrupted},
                      Moment{"SigintWithABackgroundChild", SIGINT, "==> [1] Waiting", interrupted, true},
                      Moment{"SigtermWithABackgroundChild", SIGTERM, "==> [1] Waiting", interrupted, true}),
    [](const ::testing::TestParamInfo<Moment>& info) { return std::string(info.param.name); });

// The quit signals while `docker info` hangs (for far longer than this test waits), in the headless mode and the dry
// run, in either language.
struct Quit {
    const char* name;
    int signal;
    bool dryRun;
    const char* lang;
    const char* line; // all of standard error
};

class HeadlessInterruptDuringTheChecks : public HeadlessHarness, public ::testing::WithParamInterface<Quit> {};

TEST_P(HeadlessInterruptDuringTheChecks, EndsTheDockerCommandAndTheProgramWithTheInterruptsLine) {
    const Quit quit = GetParam();
    const QString state = path(QStringLiteral("docker-state"));
    ASSERT_TRUE(QDir().mkpath(state));
    env.insert(QStringLiteral("FAKE_DOCKER_STATE_DIR"), state);
    env.insert(QStringLiteral("FAKE_DOCKER_STATE"), QStringLiteral("hang"));
    env.insert(QStringLiteral("FAKE_DOCKER_HANG_SECONDS"), QStringLiteral("300"));
    QJsonObject config = installConfig();
    config[QStringLiteral("uiLang")] = QString::fromLatin1(quit.lang);
    const QString configPath = path(QStringLiteral("config.json"));
    TestSupport::writeFile(configPath, QJsonDocument(config).toJson());
    QStringList arguments = {QStringLiteral("--headless-config"), configPath, QStringLiteral("--payload"),
                             TestSupport::builtPayloadDir()};
    if (quit.dryRun)
        arguments << QStringLiteral("--dry-run");

    QProcess p;
    p.setProcessEnvironment(env);
    p.start(TestSupport::installerBinary(), arguments);
    ASSERT_TRUE(p.waitForStarted(10000));
    const QString hung = state + QStringLiteral("/hung");
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !TestSupport::readFile(hung).isEmpty(); }, 30000))
        << "docker info never hung";
    const pid_t docker = pid_t(TestSupport::readFile(hung).trimmed().toLongLong());
    ASSERT_GT(docker, 1);
    ::kill(pid_t(p.processId()), quit.signal);
    // The hang lasts five minutes: an end within this wait is the interrupt's.
    ASSERT_TRUE(p.waitForFinished(15000)) << "the interrupt was not taken while docker info hung";

    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 1);
    EXPECT_EQ(QString::fromUtf8(p.readAllStandardError()), QString::fromUtf8(quit.line) + QLatin1Char('\n'));
    EXPECT_EQ(p.readAllStandardOutput(), QByteArray()) << "no docker: line, no RESULT line";
    EXPECT_TRUE(TestSupport::waitUntil([&] { return !ProcessGroup::running(docker); }, 2000))
        << "the hung docker command was left running";
    ProcessGroup::killAll(docker); // it leads its own group
}

INSTANTIATE_TEST_SUITE_P(
    Signals, HeadlessInterruptDuringTheChecks,
    ::testing::Values(Quit{"HeadlessSigint", SIGINT, false, "en", "ERROR: Interrupted by SIGINT; nothing was changed."},
                      Quit{"HeadlessSigterm", SIGTERM, false, "tr",
                           "HATA: SIGTERM ile kesildi; hiçbir şey değiştirilmedi."},
                      Quit{"HeadlessSighup", SIGHUP, false, "en", "ERROR: Interrupted by SIGHUP; nothing was changed."},
                      Quit{"DryRunSigint", SIGINT, true, "tr", "HATA: SIGINT ile kesildi; hiçbir şey değiştirilmedi."},
                      Quit{"DryRunSigterm", SIGTERM, true, "en", "ERROR: Interrupted by SIGTERM; nothing was changed."},
                      Quit{"DryRunSighup", SIGHUP, true, "tr", "HATA: SIGHUP ile kesildi; hiçbir şey değiştirilmedi."}),
    [](const ::testing::TestParamInfo<Quit>& info) { return std::string(info.param.name); });

} // namespace
