// Ctrl-C (SIGINT) and SIGTERM end a headless run at whatever moment they come: as soon as the run has begun (its log
// line is out, the copy or the script's start under way) or while the script runs. The script is interrupted and the
// run still ends with its one failed RESULT line. What the script started goes with it: a background child, which
// ignores SIGINT as a non-interactive shell's children do, is ended too, and no process of the script's group is left
// once the program has ended (that case runs the mode in this process, with a short stop step). Before the run (the
// checks, where `docker info` may hang) and in the dry run, each quit signal ends the docker command and the program at
// once, with a line that names the signal.
#include "HeadlessInProcess.h"
#include "ProcessGroup.h"

#include <QDir>
#include <QProcess>

#include <csignal>

#include <sys/types.h>

using namespace std::chrono_literals;

namespace {

struct Moment {
    const char* name;
    int signal;
    const char* after;            // the output the signal waits for
    const char* result;           // the exact RESULT line, where the moment fixes it
    bool backgroundChild = false; // the script waits for a child it started in the background
};

// The script is interrupted as Ctrl-C would, whichever signal the installer got.
const char* const interrupted = "RESULT: failed message=The install script stopped with status 130. fix= code=";

// A payload in dir whose script writes its process group's number into groupFile, starts a background child when
// asked, prints its step line and waits.
QString slowPayload(const QString& dir, const QString& groupFile, bool backgroundChild) {
    // The step line comes once the background child has been started, so the signal always finds it there.
    const QByteArray start = backgroundChild ? "sleep 300 &\n" : "";
    const QByteArray wait = backgroundChild ? "wait\n" : "sleep 60\n";
    TestSupport::writeFile(dir + QStringLiteral("/install.sh"),
                           "echo $$ > '" + groupFile.toUtf8() + "'\n" + start + "echo '==> [1] Waiting'\n" + wait +
                               "echo 'never printed'\n",
                           0755);
    return dir;
}

// How a run that a signal ended ends: status 1, one failed RESULT line (the moment's own, where it fixes one), and no
// process of the script's group left.
void expectFailedEnd(const Moment& moment, const HeadlessResult& r, const QString& groupFile) {
    EXPECT_EQ(r.status, 1) << r.transcript();
    const QStringList lines = r.outLines();
    EXPECT_TRUE(!lines.isEmpty() && lines.last().startsWith(QStringLiteral("RESULT: failed message=")))
        << r.transcript();
    if (moment.result) {
        EXPECT_EQ(r.lastOutLine(), QString::fromUtf8(moment.result));
    }
    EXPECT_EQ(lines.filter(QStringLiteral("RESULT: ")).size(), 1) << r.transcript();
    EXPECT_FALSE(r.out.contains("never printed"));
    const pid_t group = ProcessGroup::readId(groupFile);
    if (moment.backgroundChild) {
        EXPECT_GT(group, 1) << "the script ran";
    }
    if (group > 1) {
        const QList<pid_t> left = ProcessGroup::members(group);
        EXPECT_TRUE(left.isEmpty()) << left.size() << " processes of the script's group are left";
        ProcessGroup::killAll(group);
    }
}

} // namespace

class HeadlessInterrupt : public HeadlessHarness {};

TEST_F(HeadlessInterrupt, EndsTheRunWithAFailedResult) {
    const Moment moments[] = {
        {"SIGINT at the start", SIGINT, "log: ", nullptr},
        {"SIGTERM at the start", SIGTERM, "log: ", nullptr},
        {"SIGINT during the script", SIGINT, "==> [1] Waiting", interrupted},
        {"SIGTERM during the script", SIGTERM, "==> [1] Waiting", interrupted},
    };
    int n = 0;
    const auto check = [&](const Moment& moment) {
        const QString name = QStringLiteral("moment-%1").arg(++n);
        const QString groupFile = path(name + QStringLiteral(".group"));
        const QString payload = slowPayload(path(name + QStringLiteral("-payload")), groupFile, moment.backgroundChild);
        const QString configPath = path(name + QStringLiteral(".json"));
        TestSupport::writeFile(configPath, QJsonDocument(installConfig(name)).toJson());

        QProcess p;
        p.setProcessEnvironment(env);
        p.start(TestSupport::installerBinary(),
                {QStringLiteral("--headless-config"), configPath, QStringLiteral("--payload"), payload});
        ASSERT_TRUE(p.waitForStarted(10000));
        HeadlessResult r;
        EXPECT_TRUE(TestSupport::waitUntil(
            [&] {
                r.out += p.readAllStandardOutput();
                return r.out.contains(moment.after);
            },
            30000))
            << r.out.data();
        ::kill(pid_t(p.processId()), moment.signal);
        EXPECT_TRUE(p.waitForFinished(30000)) << "the interrupt was not honoured";
        r.out += p.readAllStandardOutput();
        r.err = p.readAllStandardError();
        r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        expectFailedEnd(moment, r, groupFile);
    };
    for (const Moment& moment : moments) {
        SCOPED_TRACE(moment.name);
        check(moment);
    }
}

// A background child of the script ignores SIGINT, as a non-interactive shell's children do: the stop ends it with
// SIGTERM, a stop step later. In this process, with a short step.
class HeadlessInterruptInProcess : public HeadlessInProcess {};

TEST_F(HeadlessInterruptInProcess, EndsTheRunAndTheScriptsBackgroundChild) {
    const Moment moments[] = {
        {"SIGINT with a background child", SIGINT, "==> [1] Waiting", interrupted, true},
        {"SIGTERM with a background child", SIGTERM, "==> [1] Waiting", interrupted, true},
    };
    Timeouts limits;
    limits.stopStep = 300ms;
    int n = 0;
    for (const Moment& moment : moments) {
        SCOPED_TRACE(moment.name);
        const QString name = QStringLiteral("moment-%1").arg(++n);
        const QString groupFile = path(name + QStringLiteral(".group"));
        const std::unique_ptr<InProcessRun> run =
            start(installConfig(name), slowPayload(path(name + QStringLiteral("-payload")), groupFile, true), limits);
        EXPECT_TRUE(TestSupport::waitUntil([&] { return run->out().contains(moment.after); }, 30000))
            << run->out().data();
        run->signal(moment.signal);
        expectFailedEnd(moment, run->finish(), groupFile);
    }
}

// The quit signals while `docker info` hangs (for far longer than this test waits), in the headless mode and the dry
// run, in either language.
TEST_F(HeadlessInterrupt, DuringTheChecksEndTheDockerCommandAndTheProgramWithTheInterruptsLine) {
    const struct {
        const char* name;
        int signal;
        bool dryRun;
        const char* lang;
        const char* line; // all of standard error
    } cases[] = {
        {"headless, SIGINT", SIGINT, false, "en", "ERROR: Interrupted by SIGINT; nothing was changed."},
        {"headless, SIGTERM", SIGTERM, false, "tr", "HATA: SIGTERM ile kesildi; hiçbir şey değiştirilmedi."},
        {"headless, SIGHUP", SIGHUP, false, "en", "ERROR: Interrupted by SIGHUP; nothing was changed."},
        {"dry run, SIGINT", SIGINT, true, "tr", "HATA: SIGINT ile kesildi; hiçbir şey değiştirilmedi."},
        {"dry run, SIGTERM", SIGTERM, true, "en", "ERROR: Interrupted by SIGTERM; nothing was changed."},
        {"dry run, SIGHUP", SIGHUP, true, "tr", "HATA: SIGHUP ile kesildi; hiçbir şey değiştirilmedi."},
    };
    env.insert(QStringLiteral("FAKE_DOCKER_STATE"), QStringLiteral("hang"));
    env.insert(QStringLiteral("FAKE_DOCKER_HANG_SECONDS"), QStringLiteral("300"));
    int n = 0;
    const auto check = [&](const auto& c) {
        const QString name = QStringLiteral("quit-%1").arg(++n);
        const QString state = path(name + QStringLiteral("-docker-state"));
        ASSERT_TRUE(QDir().mkpath(state));
        env.insert(QStringLiteral("FAKE_DOCKER_STATE_DIR"), state);
        QJsonObject config = installConfig(name);
        config[QStringLiteral("uiLang")] = QString::fromLatin1(c.lang);
        const QString configPath = path(name + QStringLiteral(".json"));
        TestSupport::writeFile(configPath, QJsonDocument(config).toJson());
        QStringList arguments = {QStringLiteral("--headless-config"), configPath, QStringLiteral("--payload"),
                                 TestSupport::builtPayloadDir()};
        if (c.dryRun)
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
        ::kill(pid_t(p.processId()), c.signal);
        // The hang lasts five minutes: an end within this wait is the interrupt's.
        ASSERT_TRUE(p.waitForFinished(15000)) << "the interrupt was not taken while docker info hung";

        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 1);
        EXPECT_EQ(QString::fromUtf8(p.readAllStandardError()), QString::fromUtf8(c.line) + QLatin1Char('\n'));
        EXPECT_EQ(p.readAllStandardOutput(), QByteArray()) << "no docker: line, no RESULT line";
        EXPECT_TRUE(TestSupport::waitUntil([&] { return !ProcessGroup::running(docker); }, 2000))
            << "the hung docker command was left running";
        ProcessGroup::killAll(docker); // it leads its own group
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        check(c);
    }
}
