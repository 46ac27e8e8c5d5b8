// Output that must lose nothing: invalid UTF-8, colour sequences, carriage-return progress, a character split
// across two writes, a flood, a background child that keeps the output open and a last line without a line feed.
// The run still ends, every line reaches stdout in order, and the log holds every byte the script wrote. The run
// waits for the background child's output only for the output drain: the mode runs in this process, with a short one.
#include "HeadlessInProcess.h"

#include <QFileInfo>

#include <csignal>

#include <sys/types.h>

using namespace std::chrono_literals;

class HeadlessFaults : public HeadlessInProcess {
protected:
    void TearDown() override {
        // The fixture's background child outlives its script on purpose; end it.
        const qint64 pid =
            TestSupport::readFile(path(QStringLiteral("orvantic/background.pid"))).trimmed().toLongLong();
        if (pid > 1)
            ::kill(pid_t(pid), SIGTERM);
        HeadlessInProcess::TearDown();
    }
};

TEST_F(HeadlessFaults, EveryLineAndEveryByteArrives) {
    const int flood = 20000;
    const QJsonObject config = installConfig();
    const QString dir = config[QStringLiteral("dir")].toString();
    const QString port = QString::number(config[QStringLiteral("port")].toInt());

    // What the script writes, byte for byte, and the lines the program must print for it.
    QByteArray written = "plain line\n"
                         "bad \xff\xfe bytes\n"
                         "\x1b[32mgreen\x1b[0m\n"
                         "10%\r20%\r30%\n"
                         "split \xc3\xa9 character\n";
    QStringList expected = {QStringLiteral("plain line"), QString::fromUtf8("bad \xff\xfe bytes"),
                            QStringLiteral("green"), QStringLiteral("10%20%30%"),
                            QString::fromUtf8("split \xc3\xa9 character")};
    for (int i = 1; i <= flood; ++i) {
        const QByteArray line =
            "flood " + QByteArray::number(i).rightJustified(6, '0') + " abcdefghijklmnopqrstuvwxyz0123456789";
        written += line + '\n';
        expected << QString::fromLatin1(line);
    }
    written += "last line without a line feed";
    expected << QStringLiteral("last line without a line feed");

    Timeouts limits;
    limits.outputDrain = 300ms;
    const HeadlessResult r = runInProcess(config, fixturePayload(QStringLiteral("faults")), limits);
    ASSERT_EQ(r.status, 0) << r.transcript().substr(0, 4000);
    EXPECT_TRUE(QFileInfo::exists(dir + QStringLiteral("/background.pid")));

    const QStringList lines = r.outLines();
    ASSERT_GE(lines.size(), 4);
    EXPECT_EQ(lines[2], QStringLiteral("==> Copying the files: ") + dir);
    EXPECT_TRUE(lines[3].startsWith(QStringLiteral("$ ") + dir + QStringLiteral("/install.sh docker --yes")));
    const QStringList scriptLines = lines.mid(4, lines.size() - 5);
    EXPECT_EQ(scriptLines.size(), expected.size());
    for (int i = 0; i < std::min(scriptLines.size(), expected.size()); ++i)
        ASSERT_EQ(scriptLines[i], expected[i]) << "line " << i;
    EXPECT_EQ(r.lastOutLine(), QStringLiteral("RESULT: ok http://localhost:") + port);
    EXPECT_TRUE(r.out.contains("bad \xef\xbf\xbd\xef\xbf\xbd bytes\n")) << "stdout is UTF-8 with U+FFFD for bad bytes";

    // The log: the engine's two notes, then exactly the script's bytes.
    const QByteArray log = TestSupport::readFile(r.logPath());
    const QByteArray notes = (lines[2] + QLatin1Char('\n') + lines[3] + QLatin1Char('\n')).toUtf8();
    ASSERT_TRUE(log.startsWith(notes)) << log.left(300).toStdString();
    EXPECT_EQ(log.size() - notes.size(), written.size());
    EXPECT_TRUE(log.mid(notes.size()) == written) << "the log differs from what the script wrote";
}
