// A log that cannot be written to the end: its volume fills up mid-run (a 512 KiB file system as the log folder when
// the tests run as root, otherwise a file-size limit on the program with SIGXFSZ ignored), while the script prints
// about 2.7 MB. The run goes on and ends as the script ends it, with one RESULT line that means what it always
// means; standard error says that the log is cut, after how many bytes and why, and the file holds exactly that many.
#include "HeadlessHarness.h"

#include <QDir>
#include <QFileInfo>

#include <csignal>

#include <sys/resource.h>
#include <unistd.h>

namespace {

constexpr qint64 volumeBytes = qint64(512) * 1024;

class HeadlessLogVolume : public HeadlessHarness {
protected:
    void TearDown() override {
        if (mounted)
            QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), mounted->toUtf8()});
    }

    // A small file system for the log folder (XDG_STATE_HOME); false when it cannot be had.
    bool smallVolume() {
        if (::geteuid() != 0)
            return false;
        const QString dir = path(QStringLiteral("state"));
        QDir().mkpath(dir);
        if (QProcess::execute(QStringLiteral("mount"),
                              {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                               QStringLiteral("size=%1").arg(volumeBytes), QStringLiteral("tmpfs"), dir}) != 0)
            return false;
        mounted = dir;
        env.insert(QStringLiteral("XDG_STATE_HOME"), dir);
        return true;
    }

    std::optional<QString> mounted;
};

TEST_F(HeadlessLogVolume, AFullLogVolumeCutsTheLogAndTheRunGoesOn) {
    const bool volume = smallVolume();
    QProcess p;
    if (!volume) {
        // Every file the program writes is held to the limit; writing past it fails with EFBIG rather than ending
        // the program, since SIGXFSZ is ignored (and stays so for what it starts).
        p.setChildProcessModifier([] {
            const rlimit limit{rlim_t(volumeBytes), rlim_t(volumeBytes)};
            (void)::signal(SIGXFSZ, SIG_IGN); // fails only for a signal that cannot be ignored; this one can
            ::setrlimit(RLIMIT_FSIZE, &limit);
        });
    }
    const QString payload = path(QStringLiteral("flood"));
    TestSupport::writeFile(payload + QStringLiteral("/install.sh"),
                           "#!/bin/bash\nawk 'BEGIN { for (i = 0; i < 50000; i++) printf \"line %07d of the flood, "
                           "padded to fifty-odd bytes\\n\", i }'\necho 'last line'\n",
                           0755);
    const QString configPath = path(QStringLiteral("config.json"));
    const QJsonObject config = installConfig();
    TestSupport::writeFile(configPath, QJsonDocument(config).toJson());
    p.setProcessEnvironment(env);
    p.start(TestSupport::installerBinary(),
            {QStringLiteral("--headless-config"), configPath, QStringLiteral("--payload"), payload});
    ASSERT_TRUE(p.waitForStarted(10000));
    ASSERT_TRUE(p.waitForFinished(120000)) << "never ended";
    HeadlessResult r;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    if (!volume && !r.out.contains("log: "))
        GTEST_SKIP() << "no small file system (not root, or mount refused) and the program cannot start its run under "
                        "a file-size limit here: "
                     << r.transcript().substr(0, 1000);

    // The script's own end: success, and the one RESULT line says so.
    EXPECT_EQ(r.status, 0) << r.transcript().substr(0, 3000);
    EXPECT_EQ(r.lastOutLine(),
              QStringLiteral("RESULT: ok http://localhost:") + QString::number(config[QStringLiteral("port")].toInt()));
    EXPECT_EQ(r.outLinesStartingWith(QStringLiteral("RESULT: ")).size(), 1);
    EXPECT_TRUE(r.outLines().contains(QStringLiteral("last line"))) << "every line still reached standard output";

    const QString log = r.logPath();
    ASSERT_FALSE(log.isEmpty()) << r.transcript().substr(0, 3000);
    const qint64 kept = QFileInfo(log).size();
    EXPECT_GT(kept, 0);
    EXPECT_LE(kept, volumeBytes);
    const QString reason = volume ? QStringLiteral("No space left on device") : QStringLiteral("File too large");
    const QString warning = QStringLiteral("WARNING: The log file ") + log + QStringLiteral(" is cut after ") +
                            QString::number(kept) + QStringLiteral(" bytes (") + reason +
                            QStringLiteral("); the run went on, but the rest of its output is not in the file.");
    EXPECT_EQ(r.errLines().filter(QStringLiteral("WARNING: ")), QStringList{warning}) << r.transcript().substr(0, 3000);
    // What the log holds is the run's beginning, byte for byte.
    const QByteArray logBytes = TestSupport::readFile(log);
    EXPECT_TRUE(logBytes.startsWith("==> Copying the files: "));
    EXPECT_TRUE(logBytes.contains("line 0000000 of the flood"));
    EXPECT_FALSE(logBytes.contains("last line"));
}

} // namespace
