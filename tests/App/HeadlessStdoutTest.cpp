// Standard output that does not keep up: a reader that stops reading for longer than the mode waits for the end of a
// script's output, and a reader that goes away for good. The mode's stdout here is a pipe the test holds itself, so
// nothing reads it behind the test's back.
#include "HeadlessInProcess.h"
#include "Installation/ExistingInstall.h"
#include "ProcessGroup.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// The program, started with its stdout on a pipe whose read end the test keeps (and stderr into a file).
class HeldProgram {
public:
    HeldProgram(const QStringList& arguments, const QProcessEnvironment& env, const QString& errFile) {
        int fds[2];
        if (::pipe(fds) != 0)
            return;
        ::fcntl(fds[0], F_SETFD, FD_CLOEXEC);
        readEnd_ = fds[0];
        std::vector<QByteArray> storage;
        storage.push_back(QFile::encodeName(TestSupport::installerBinary()));
        for (const QString& a : arguments)
            storage.push_back(a.toUtf8());
        const qsizetype argCount = qsizetype(storage.size());
        for (const QString& e : env.toStringList())
            storage.push_back(e.toUtf8());
        std::vector<char*> argv, envp;
        for (qsizetype i = 0; i < qsizetype(storage.size()); ++i)
            (i < argCount ? argv : envp).push_back(storage[size_t(i)].data());
        argv.push_back(nullptr);
        envp.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        const QByteArray err = QFile::encodeName(errFile);
        posix_spawn_file_actions_addopen(&actions, 2, err.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
    }

    ~HeldProgram() {
        closeOutput();
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }

    bool started() const { return pid_ > 0; }

    // Reads until at least size bytes have come (or the output ended); answers them.
    QByteArray readAtLeast(qsizetype size) {
        QByteArray got;
        char chunk[65536];
        while (readEnd_ >= 0 && got.size() < size) {
            const ssize_t n = ::read(readEnd_, chunk, sizeof chunk);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            got.append(chunk, n);
        }
        return got;
    }

    // Reads stdout to its end, then waits for the exit; status -2 if either takes longer than the time limit.
    HeadlessResult finish(int timeoutMs = 120000) {
        HeadlessResult r;
        QElapsedTimer clock;
        clock.start();
        char chunk[65536];
        while (readEnd_ >= 0) {
            pollfd p{readEnd_, POLLIN, 0};
            const int left = int(timeoutMs - clock.elapsed());
            if (left <= 0 || ::poll(&p, 1, left) == 0)
                return r;
            const ssize_t n = ::read(readEnd_, chunk, sizeof chunk);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                closeOutput();
            else
                r.out.append(chunk, n);
        }
        r.status = waitForExit(int(timeoutMs - clock.elapsed()));
        return r;
    }

    // Closes the test's end of stdout: the program's next write to it fails.
    void closeOutput() {
        if (readEnd_ >= 0)
            ::close(readEnd_);
        readEnd_ = -1;
    }

    // The exit status, or -2 if the program has not ended within the time limit.
    int waitForExit(int timeoutMs) {
        QElapsedTimer clock;
        clock.start();
        for (;;) {
            int status = 0;
            const pid_t done = ::waitpid(pid_, &status, WNOHANG);
            if (done == pid_) {
                pid_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -3;
            }
            if (clock.elapsed() > timeoutMs)
                return -2;
            QThread::msleep(20);
        }
    }

private:
    pid_t pid_ = -1;
    int readEnd_ = -1;
};

// What a pipe holds before a write to it blocks.
int pipeCapacity() {
    int size = 64 * 1024;
#ifdef F_GETPIPE_SZ
    int fds[2];
    if (::pipe(fds) == 0) {
        if (const int got = ::fcntl(fds[0], F_GETPIPE_SZ); got > 0)
            size = got;
        ::close(fds[0]);
        ::close(fds[1]);
    }
#endif
    return size;
}

// Reads the pipe until the run has ended and nothing is left in it.
QByteArray readToTheEnd(int fd, const InProcessRun& run) {
    QByteArray got;
    char chunk[65536];
    for (;;) {
        const bool ended = run.ended(); // before the read: once it is true, what is in the pipe is the last
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 20) > 0) {
            const ssize_t n = ::read(fd, chunk, sizeof chunk);
            if (n > 0) {
                got.append(chunk, n);
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
        }
        if (ended)
            return got;
    }
}

} // namespace

class HeadlessStdoutInProcess : public HeadlessInProcess {};

class HeadlessStdout : public HeadlessHarness {
protected:
    QStringList argumentsFor(const QJsonObject& config, const QString& payload) {
        const QString configPath = path(QStringLiteral("config-%1.json").arg(++configs));
        TestSupport::writeFile(configPath, QJsonDocument(config).toJson());
        return {QStringLiteral("--headless-config"), configPath, QStringLiteral("--payload"), payload};
    }
};

// The reader stops reading from the start and resumes only after the script has ended and the mode's wait for the
// end of the script's output has run out. The output is sized so that the mode must hold part of it back while stdout
// is stalled and the script can still end meanwhile: somewhat more than 4 MiB plus what stdout's pipe holds, its
// first lines printed slowly so they leave stdout one by one. Every line arrives, in order, then the one RESULT line,
// also for a failing script whose error lines are its last ones. In this process, with a short output drain.
TEST_F(HeadlessStdoutInProcess, StalledReaderStillGetsEveryLineBeforeTheResult) {
    const struct {
        const char* name;
        QByteArray ending; // what the script prints after its flood, and how it exits
        QStringList endingLines;
        int status;
        QString result; // after "RESULT: "
    } cases[] = {
        {"success", "exit 0", {}, 0, QString()},
        {"failure",
         "echo 'ERROR: The disk filled up.'; echo 'Fix: Free some space.'; echo 'Code: OV-1.3.0-L77'; exit 3",
         {QStringLiteral("ERROR: The disk filled up."), QStringLiteral("Fix: Free some space."),
          QStringLiteral("Code: OV-1.3.0-L77")},
         1,
         QStringLiteral("failed message=The disk filled up. fix=Free some space. code=OV-1.3.0-L77")},
    };
    const int slowLines = 80;
    const QByteArray slowText(1000, 's');
    const QByteArray fastText = "the quick brown fox jumps over the lazy dog";
    const qsizetype fastLineSize = QByteArray("fast 0000000 ").size() + fastText.size() + 1;
    Timeouts limits;
    limits.outputDrain = 200ms;

    const auto check = [&](const auto& c) {
        const QJsonObject config = installConfig(QString::fromLatin1(c.name));
        const QString dir = config[QStringLiteral("dir")].toString();
        const QString port = QString::number(config[QStringLiteral("port")].toInt());
        const QString scriptPid = path(QString::fromLatin1(c.name) + QStringLiteral(".pid"));
        const QString ended = path(QString::fromLatin1(c.name) + QStringLiteral(".ended")); // all is printed
        const QString payload = path(QStringLiteral("payload-") + QString::fromLatin1(c.name));
        const qsizetype total = 4 * 1024 * 1024 + pipeCapacity() + 40 * 1024;
        const qsizetype fastLines = (total - slowLines * (slowText.size() + 10)) / fastLineSize;

        QStringList expected;
        for (int i = 0; i < slowLines; ++i)
            expected << QStringLiteral("slow %1 ").arg(i, 3, 10, QLatin1Char('0')) + QString::fromLatin1(slowText);
        for (qsizetype i = 0; i < fastLines; ++i)
            expected << QStringLiteral("fast %1 ").arg(i, 7, 10, QLatin1Char('0')) + QString::fromLatin1(fastText);
        expected << c.endingLines;

        const qsizetype exitAt = c.ending.lastIndexOf("exit");
        TestSupport::writeFile(payload + QStringLiteral("/install.sh"),
                               "echo $$ > '" + scriptPid.toUtf8() +
                                   "'\n"
                                   "i=0\n"
                                   "while [ $i -lt " +
                                   QByteArray::number(slowLines) + " ]; do printf 'slow %03d " + slowText +
                                   "\\n' $i; sleep 0.02; i=$((i + 1)); done\n"
                                   "awk 'BEGIN { for (i = 0; i < " +
                                   QByteArray::number(fastLines) + "; i++) printf \"fast %07d " + fastText +
                                   "\\n\", i }'\n" + c.ending.left(exitAt) + ": > '" + ended.toUtf8() + "'\n" +
                                   c.ending.mid(exitAt) + "\n",
                               0755);

        int fds[2] = {-1, -1};
        ASSERT_EQ(::pipe(fds), 0);
        const std::unique_ptr<InProcessRun> run = start(config, payload, limits, InProcessRun::Mode::headless, fds[1]);
        // Stdout is held until the script has ended and been reaped, which starts the wait for the end of its output,
        // and then for longer than that wait.
        EXPECT_TRUE(TestSupport::waitUntil([&] { return QFileInfo::exists(ended); }, 60000));
        const pid_t pid = ProcessGroup::readId(scriptPid);
        EXPECT_TRUE(TestSupport::waitUntil([&] { return ProcessGroup::collected(pid); }, 60000))
            << "the script was never collected";
        TestSupport::outlast(limits.outputDrain);

        HeadlessResult r;
        r.out = readToTheEnd(fds[0], *run);
        const HeadlessResult end = run->finish();
        r.status = end.status;
        r.err = end.err;
        ::close(fds[0]);
        ::close(fds[1]);

        const QStringList lines = r.outLines();
        const std::string what =
            "status " + std::to_string(r.status) + ", " + std::to_string(lines.size()) +
            " lines, the last: " + lines.mid(std::max<qsizetype>(0, lines.size() - 3)).join('\n').toStdString() +
            "\nstderr: " + r.err.toStdString();
        EXPECT_EQ(r.status, c.status) << what;
        ASSERT_GE(lines.size(), 5) << what;
        EXPECT_EQ(lines[2], QStringLiteral("==> Copying the files: ") + dir) << what;
        const QStringList scriptLines = lines.mid(4, lines.size() - 5);
        EXPECT_EQ(scriptLines.size(), expected.size()) << what;
        qsizetype same = 0;
        while (same < std::min(scriptLines.size(), expected.size()) && scriptLines[same] == expected[same])
            ++same;
        EXPECT_EQ(same, expected.size()) << what
                                         << "\nfirst different line: " << scriptLines.value(same).left(60).toStdString()
                                         << "\ninstead of: " << expected.value(same).left(60).toStdString();
        const QString result = c.result.isEmpty() ? QStringLiteral("ok http://localhost:") + port : c.result;
        EXPECT_EQ(lines.last(), QStringLiteral("RESULT: ") + result) << what;
        EXPECT_EQ(r.outLinesStartingWith(QStringLiteral("RESULT: ")).size(), 1) << what;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        check(c);
    }
}

// A reader that goes away, at once or after the first lines, stops nothing: the install runs to its end, with its
// status and its complete log.
TEST_F(HeadlessStdout, ReaderThatGoesAwayDoesNotStopTheInstall) {
    const int lines = 200000;
    const QString payload = path(QStringLiteral("payload"));
    TestSupport::writeFile(
        payload + QStringLiteral("/install.sh"),
        "awk 'BEGIN { for (i = 0; i < " + QByteArray::number(lines) +
            "; i++) printf \"line %07d\\n\", i }'\n"
            "mkdir -p deploy/docker\n"
            "printf 'ORVANTIC_SECRET_KEY=k\\nORVANTIC_PORT=%s\\n' \"$ORVANTIC_PORT\" > deploy/docker/.env\n"
            "echo 'the end'\n",
        0755);
    const struct {
        const char* name;
        qsizetype readFirst; // bytes read before the test closes its end
    } cases[] = {{"closed at once", 0}, {"closed after the first lines", qsizetype(64) * 1024}};
    env.remove(QStringLiteral("XDG_STATE_HOME"));
    int n = 0;
    const auto check = [&](const auto& c) {
        // A home, and so a log folder, of its own.
        const QString home = path(QStringLiteral("home%1").arg(++n));
        env.insert(QStringLiteral("HOME"), home);
        const QJsonObject config = installConfig(QStringLiteral("dir%1").arg(n));
        const QString dir = config[QStringLiteral("dir")].toString();
        HeldProgram program(argumentsFor(config, payload), env, path(QStringLiteral("closed%1.err").arg(n)));
        ASSERT_TRUE(program.started());
        const QByteArray first = program.readAtLeast(c.readFirst);
        EXPECT_GE(first.size(), c.readFirst);
        program.closeOutput();

        EXPECT_EQ(program.waitForExit(60000), 0);
        EXPECT_TRUE(ExistingInstall::detect(dir));
        const QDir logs(home + QStringLiteral("/.local/state/orvantic-installer/logs"));
        const QStringList logFiles = logs.entryList({QStringLiteral("install-*.log")}, QDir::Files);
        ASSERT_EQ(logFiles.size(), 1);
        const QByteArray log = TestSupport::readFile(logs.filePath(logFiles.first()));
        EXPECT_EQ(log.count("\nline "), lines);
        EXPECT_TRUE(log.endsWith("line " + QByteArray::number(lines - 1).rightJustified(7, '0') + "\nthe end\n"))
            << log.right(100).toStdString();
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        check(c);
    }
}
