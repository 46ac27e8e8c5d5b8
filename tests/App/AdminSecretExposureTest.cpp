// While a headless install with an administrator runs, no process on the machine carries the administrator's
// password in its argument list; afterwards neither the program's output nor the run's log holds it.
#include "HeadlessHarness.h"

#include <QUuid>

#include <atomic>
#include <thread>

namespace {

// The argument list of every process there is now, its words joined by spaces.
QList<QByteArray> commandLines() {
    QList<QByteArray> lines;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& pid : entries) {
        if (!pid.front().isDigit())
            continue;
        QFile f(QStringLiteral("/proc/") + pid + QStringLiteral("/cmdline"));
        if (f.open(QIODevice::ReadOnly)) // a process may end between the listing and the read
            lines.append(f.readAll().replace('\0', ' '));
    }
    return lines;
}

// Reads the process table over and over on a thread of its own until stopped: the command lines holding the
// secret, and whether a command line holding the marker was seen at all.
class ProcessTableSampler {
public:
    ProcessTableSampler(QByteArray secret, QByteArray marker)
        : secret_(std::move(secret)), marker_(std::move(marker)), thread_([this] { sample(); }) {}
    ~ProcessTableSampler() { stop(); }

    void stop() {
        stopping_ = true;
        if (thread_.joinable())
            thread_.join();
    }
    const QList<QByteArray>& exposed() const { return exposed_; }
    bool sawMarker() const { return sawMarker_; }
    int rounds() const { return rounds_; }

private:
    void sample() {
        while (!stopping_) {
            for (const QByteArray& line : commandLines()) {
                if (line.contains(secret_))
                    exposed_.append(line);
                if (line.contains(marker_))
                    sawMarker_ = true;
            }
            ++rounds_;
        }
    }

    const QByteArray secret_;
    const QByteArray marker_;
    std::atomic<bool> stopping_ = false;
    QList<QByteArray> exposed_;
    bool sawMarker_ = false;
    int rounds_ = 0;
    std::thread thread_; // last: starts once the rest is ready
};

} // namespace

class AdminSecretExposure : public HeadlessHarness {};

TEST_F(AdminSecretExposure, PasswordIsOnNoCommandLineWhileTheRunIsLiveNorInItsOutputOrLog) {
    // Every docker call takes a moment, so the sample payload's run lasts long enough to be watched.
    const QString slowBin = path(QStringLiteral("slow-bin"));
    TestSupport::writeFile(
        slowBin + QStringLiteral("/docker"),
        "#!/usr/bin/env bash\nsleep 0.2\nexec '" + TestSupport::fakeBinDir().toUtf8() + "/docker' \"$@\"\n", 0755);
    env.insert(QStringLiteral("PATH"), slowBin + QLatin1Char(':') + env.value(QStringLiteral("PATH")));

    const QString password = QStringLiteral("Adm1n-") + QUuid::createUuid().toString(QUuid::Id128);
    QJsonObject config = installConfig();
    config[QStringLiteral("adminEmail")] = QStringLiteral("ada@example.com");
    config[QStringLiteral("adminPassword")] = password;
    const QString dir = config[QStringLiteral("dir")].toString();
    const QByteArray secret = password.toUtf8();

    ProcessTableSampler sampler(secret, (dir + QStringLiteral("/install.sh")).toUtf8());
    const HeadlessResult r = run(config, TestSupport::builtPayloadDir());
    sampler.stop();

    ASSERT_EQ(r.status, 0) << r.transcript();
    EXPECT_TRUE(sampler.sawMarker()) << "the install script was never seen running; " << sampler.rounds() << " samples";
    EXPECT_TRUE(sampler.exposed().isEmpty()) << sampler.exposed().value(0).toStdString();
    EXPECT_FALSE(r.out.contains(secret)) << r.transcript();
    EXPECT_FALSE(r.err.contains(secret)) << r.transcript();
    ASSERT_FALSE(r.logPath().isEmpty()) << r.transcript();
    const QByteArray log = TestSupport::readFile(r.logPath());
    EXPECT_FALSE(log.isEmpty());
    EXPECT_FALSE(log.contains(secret));
}
