// The outside world misbehaving around a headless run: a docker that closes its output and hangs, a Ctrl-C while a
// docker command deaf to SIGTERM is wedged, two runs at once, a log folder that cannot be made, a copy that
// fails with many lines, and files that are no regular files where a configuration or a .env is expected. The run
// never hangs, keeps every log whole and ends with exactly one RESULT line (or a clear error before the run). The
// cases that wait for a limit to run out run the mode in this process, with short ones.
#include "HeadlessInProcess.h"

#include <QDateTime>
#include <QFileInfo>

#include <csignal>
#include <tuple>

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// A payload whose install.sh runs body (after a cd into the installation folder), in dir.
QString payloadIn(const QString& dir, const QByteArray& body) {
    TestSupport::writeFile(dir + QStringLiteral("/install.sh"),
                           "#!/bin/bash\ncd \"$(dirname \"$0\")\" || exit 9\n" + body, 0755);
    return dir;
}

class HeadlessHostile : public HeadlessHarness {
protected:
    QString payload(const QByteArray& body, const QString& name = QStringLiteral("payload")) {
        return payloadIn(path(name), body);
    }

    QString logFolder() const { return path(QStringLiteral("home/.local/state/orvantic-installer/logs")); }

    QProcess* start(const QJsonObject& config, const QString& payloadDir, const QString& name) {
        const QString configPath = path(name + QStringLiteral(".json"));
        TestSupport::writeFile(configPath, QJsonDocument(config).toJson());
        auto* p = new QProcess;
        processes.emplace_back(p);
        p->setProcessEnvironment(env);
        p->start(TestSupport::installerBinary(),
                 {QStringLiteral("--headless-config"), configPath, QStringLiteral("--payload"), payloadDir});
        return p;
    }

    HeadlessResult finish(QProcess& p) {
        HeadlessResult r;
        const bool ended = p.waitForFinished(90000);
        r.out = p.readAllStandardOutput();
        r.err = p.readAllStandardError();
        r.status = ended && p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        return r;
    }

    std::vector<std::unique_ptr<QProcess>> processes;
};

class HeadlessHostileInProcess : public HeadlessInProcess {
protected:
    QString payload(const QByteArray& body) { return payloadIn(path(QStringLiteral("payload")), body); }
};

const QString notRunning = QStringLiteral("ERROR: Docker Desktop is not running.");

TEST_F(HeadlessHostileInProcess, DockerClosesItsOutputAndHangs) {
    // `docker info` answers, closes its output and never ends: the check ends it at its time-out, and Docker counts
    // as not running.
    setFake("FAKE_DOCKER_STATE", QStringLiteral("wedged"));
    Timeouts limits;
    limits.dockerInfo = 500ms;
    const HeadlessResult r = runInProcess(installConfig(), payload("echo never run\n"), limits);
    EXPECT_EQ(r.status, 1) << r.transcript();
    EXPECT_EQ(r.errLines(), QStringList{notRunning}) << r.transcript();
    EXPECT_TRUE(r.out.isEmpty()) << r.transcript();
}

TEST_F(HeadlessHostileInProcess, InterruptWhileComposeIsWedged) {
    // `docker compose version` closes its output and stays, deaf to SIGTERM. A Ctrl-C meanwhile ends it (SIGKILL
    // after the grace) and the mode, with the interrupt's line: no run, no RESULT line, no script.
    setFake("FAKE_DOCKER_COMPOSE", QStringLiteral("wedged"));
    Timeouts limits;
    limits.terminateGrace = 200ms;
    const std::unique_ptr<InProcessRun> run = start(installConfig(), payload("echo never printed\n"), limits);
    EXPECT_TRUE(TestSupport::waitUntil(
        [&] { return TestSupport::readFile(dockerLogPath()).contains("docker compose version"); }, 30000));
    run->signal(SIGINT);
    const HeadlessResult r = run->finish();
    EXPECT_EQ(r.status, 1) << r.transcript();
    EXPECT_EQ(r.errLines(), QStringList{QStringLiteral("ERROR: Interrupted by SIGINT; nothing was changed.")})
        << r.transcript();
    EXPECT_TRUE(r.outLinesStartingWith(QStringLiteral("RESULT: ")).isEmpty()) << r.transcript();
    EXPECT_FALSE(r.out.contains("never printed"));
}

TEST_F(HeadlessHostile, TwoRunsAtOnce) {
    // Logs of the next seconds exist already: none of them is reused, and the two runs keep their own.
    const int lines = 3000;
    const QDateTime now = QDateTime::currentDateTime();
    QStringList planted;
    for (int s = 0; s < 30; ++s) {
        const QString name = QStringLiteral("install-") + now.addSecs(s).toString(QStringLiteral("yyyyMMdd-HHmmss"));
        planted << logFolder() + QLatin1Char('/') + name + QStringLiteral(".log");
        TestSupport::writeFile(planted.last(), "an older run\n", 0600);
    }
    const QString payloadDir = payload("run=$(basename \"$PWD\")\nfor i in $(seq " + QByteArray::number(lines) +
                                       "); do echo \"$run line $i\"; done\n");
    QProcess* a = start(installConfig(QStringLiteral("run-a")), payloadDir, QStringLiteral("a"));
    QProcess* b = start(installConfig(QStringLiteral("run-b")), payloadDir, QStringLiteral("b"));
    const HeadlessResult ra = finish(*a);
    const HeadlessResult rb = finish(*b);
    ASSERT_EQ(ra.status, 0) << ra.transcript().substr(0, 2000);
    ASSERT_EQ(rb.status, 0) << rb.transcript().substr(0, 2000);
    EXPECT_NE(ra.logPath(), rb.logPath());
    for (const QString& older : planted)
        EXPECT_EQ(TestSupport::readFile(older), "an older run\n") << older.toStdString();
    for (const auto& [r, name, other] : {std::tuple{&ra, "run-a", "run-b"}, std::tuple{&rb, "run-b", "run-a"}}) {
        SCOPED_TRACE(name);
        const QByteArray log = TestSupport::readFile(r->logPath());
        EXPECT_EQ(log.count(QByteArray(name) + " line "), lines);
        EXPECT_FALSE(log.contains(QByteArray(other) + " line "));
        EXPECT_EQ(TestSupport::fileMode(r->logPath()), 0600);
    }
}

TEST_F(HeadlessHostile, UnusableLogFolder) {
    // XDG_STATE_HOME names a regular file: the log goes to the user's own folder under the temporary folder.
    const QString plain = path(QStringLiteral("plain-file"));
    TestSupport::writeFile(plain, "not a folder\n");
    const QString temp = path(QStringLiteral("tmp"));
    QDir().mkpath(temp);
    env.insert(QStringLiteral("XDG_STATE_HOME"), plain);
    env.insert(QStringLiteral("TMPDIR"), temp);
    const HeadlessResult r = run(installConfig(), payload("echo script ran\n"));
    ASSERT_EQ(r.status, 0) << r.transcript();
    const QString fallback = QFileInfo(temp).canonicalFilePath() + QStringLiteral("/orvantic-installer-logs-") +
                             QString::number(::geteuid());
    EXPECT_EQ(QFileInfo(r.logPath()).absolutePath(), fallback) << r.transcript();
    EXPECT_TRUE(TestSupport::readFile(r.logPath()).contains("script ran\n"));
    EXPECT_EQ(TestSupport::fileMode(fallback), 0700);
    EXPECT_EQ(TestSupport::fileMode(r.logPath()), 0600);
}

TEST_F(HeadlessHostile, NoLogAnywhere) {
    // Neither the log folder nor the temporary folder can hold a log: nothing starts, and the run says why.
    const QString plain = path(QStringLiteral("plain-file"));
    TestSupport::writeFile(plain, "not a folder\n");
    env.insert(QStringLiteral("XDG_STATE_HOME"), plain);
    env.insert(QStringLiteral("TMPDIR"), plain);
    const struct {
        const char* lang;
        QString message;
    } langs[] = {
        {"en", QStringLiteral("RESULT: failed message=Could not create a log file in %1/orvantic-installer/logs or "
                              "%1/orvantic-installer-logs-%2; the run was not started. fix=Make sure you can write to "
                              "one of these folders, then try again. code=")},
        {"tr", QStringLiteral("RESULT: failed message=%1/orvantic-installer/logs ya da %1/orvantic-installer-logs-%2 "
                              "klasöründe günlük dosyası oluşturulamadı; işlem başlatılmadı. fix=Bu klasörlerden "
                              "birine yazabildiğinizden emin olun ve yeniden deneyin. code=")},
    };
    for (const auto& l : langs) {
        SCOPED_TRACE(l.lang);
        QJsonObject config = installConfig(QStringLiteral("orvantic-") + QString::fromLatin1(l.lang));
        config[QStringLiteral("uiLang")] = QString::fromLatin1(l.lang);
        const HeadlessResult r = run(config, payload("touch script-ran\n"));
        EXPECT_EQ(r.status, 1) << r.transcript();
        EXPECT_EQ(r.lastOutLine(), l.message.arg(plain, QString::number(::geteuid()))) << r.transcript();
        EXPECT_TRUE(r.outLinesStartingWith(QStringLiteral("log: ")).isEmpty()) << r.transcript();
        EXPECT_FALSE(QFileInfo::exists(config[QStringLiteral("dir")].toString() + QStringLiteral("/script-ran")));
    }
}

TEST_F(HeadlessHostile, CopyFailingWithManyLines) {
    // The folder holds regular files of the user's named like the payload's folders (a copy would fail once for
    // each): the run is refused before anything is copied, with one line that names the first of them.
    const QString payloadDir = payload("echo never run\n");
    const QJsonObject config = installConfig();
    const QString dir = config[QStringLiteral("dir")].toString();
    for (const char* sub : {"alpha", "beta", "gamma"}) {
        TestSupport::writeFile(payloadDir + QLatin1Char('/') + QLatin1String(sub) + QStringLiteral("/file"), "x\n");
        TestSupport::writeFile(dir + QLatin1Char('/') + QLatin1String(sub), "a regular file\n");
    }
    const HeadlessResult r = run(config, payloadDir);
    EXPECT_EQ(r.status, 1) << r.transcript();
    EXPECT_EQ(r.errLines(), QStringList{QStringLiteral("ERROR: ") + dir +
                                        QStringLiteral("/alpha is there already and is not Orvantic's; it is never "
                                                       "overwritten.")})
        << r.transcript();
    EXPECT_TRUE(r.outLinesStartingWith(QStringLiteral("RESULT:")).isEmpty()) << r.transcript();
    EXPECT_EQ(QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              (QStringList{QStringLiteral("alpha"), QStringLiteral("beta"), QStringLiteral("gamma")}));
}

TEST_F(HeadlessHostile, ConfigurationThatIsNoRegularFile) {
    const QString fifo = path(QStringLiteral("config.fifo"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    for (const QString& config : {QStringLiteral("/dev/zero"), fifo}) {
        SCOPED_TRACE(config.toStdString());
        const HeadlessResult r = runRaw({QStringLiteral("--headless-config"), config}, 30000);
        EXPECT_EQ(r.status, 2) << r.transcript();
        EXPECT_EQ(r.errLines(),
                  QStringList{QStringLiteral("cannot read ") + config + QStringLiteral(": not a regular file")})
            << r.transcript();
    }
    EXPECT_TRUE(dockerCalls().isEmpty());
}

TEST_F(HeadlessHostile, EnvThatIsNoRegularFile) {
    // An installation's .env that is a FIFO or /dev/zero is no installation: never waited on, never read whole.
    const struct {
        const char* name;
        const char* action;
    } cases[] = {{"fifo", "install"}, {"zero", "update"}};
    const auto check = [&](const auto& c) {
        QJsonObject config = installConfig(QString::fromLatin1(c.name));
        config[QStringLiteral("action")] = QString::fromLatin1(c.action);
        const QString dir = config[QStringLiteral("dir")].toString();
        const QString envFile = dir + QStringLiteral("/deploy/docker/.env");
        QDir().mkpath(dir + QStringLiteral("/deploy/docker"));
        if (QByteArray(c.name) == "fifo") {
            ASSERT_EQ(::mkfifo(QFile::encodeName(envFile).constData(), 0600), 0);
        } else {
            ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), envFile));
        }
        const HeadlessResult r = run(config, payload("echo done\n"));
        EXPECT_EQ(r.status, 0) << r.transcript();
        EXPECT_EQ(r.lastOutLine(), QStringLiteral("RESULT: ok http://localhost:") +
                                       QString::number(config[QStringLiteral("port")].toInt()));
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        check(c);
    }
}

} // namespace
