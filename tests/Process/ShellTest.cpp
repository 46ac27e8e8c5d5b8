#include "Process/Shell.h"

#include "Platform/Platform.h"
#include "Process/SearchPath.h"
#include "ProcessGroup.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <functional>
#include <future>

#include <unistd.h>

using namespace std::chrono_literals;

namespace {

const QString sh = QStringLiteral("/bin/sh");

// Far longer than any program here takes, unless it is ended.
constexpr std::chrono::milliseconds ample = 30s;
// For a program that ignores SIGTERM: long enough for one that does not to end and close its output first.
constexpr std::chrono::milliseconds grace = 200ms;

Shell::Result run(const QString& executable, const QStringList& arguments,
                  const std::optional<QMap<QString, QString>>& env = std::nullopt) {
    return Shell::run(executable, arguments, env, ample, grace);
}

Shell::Result shell(const QString& script, std::chrono::milliseconds timeout = ample) {
    return Shell::run(sh, {QStringLiteral("-c"), script}, std::nullopt, timeout, grace);
}

} // namespace

TEST(Shell, ReturnsStatusAndCombinedOutput) {
    const struct {
        const char* name;
        QString script;
        int status;
        QString output;
    } cases[] = {
        {"large output", QStringLiteral("head -c 600000 /dev/zero | tr '\\000' x"), 0,
         QString(600000, QLatin1Char('x'))},
        {"stderr only", QStringLiteral("echo oops >&2; exit 3"), 3, QStringLiteral("oops\n")},
        {"interleaved", QStringLiteral("echo one; echo two >&2; echo three; echo four >&2"), 0,
         QStringLiteral("one\ntwo\nthree\nfour\n")},
        {"stdin at end of file", QStringLiteral("if read line; then echo got $line; else echo eof; fi"), 0,
         QStringLiteral("eof\n")},
        {"no final line break", QStringLiteral("printf done"), 0, QStringLiteral("done")},
        {"final line break kept", QStringLiteral("printf 'done\\n\\n'"), 0, QStringLiteral("done\n\n")},
        {"bad UTF-8 replaced", QStringLiteral("printf 'a\\377b\\303'"), 0,
         QStringLiteral("a") + QChar(0xFFFD) + QStringLiteral("b") + QChar(0xFFFD)},
        {"UTF-8 decoded", QStringLiteral("printf 'Çözüm\\n'"), 0, QStringLiteral("Çözüm\n")},
        {"non-zero status unchanged", QStringLiteral("echo partial; exit 42"), 42, QStringLiteral("partial\n")},
        {"death by signal", QStringLiteral("echo before; kill -TERM $$"), 128 + 15, QStringLiteral("before\n")},
        {"nothing printed", QStringLiteral("true"), 0, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Shell::Result r = shell(c.script);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.output.size(), c.output.size());
        EXPECT_EQ(r.output, c.output);
    }
}

TEST(Shell, ArgumentsReachTheProgramUnchanged) {
    const QStringList args = {
        QStringLiteral("$HOME"), QStringLiteral("a b"), QStringLiteral("'q'"), QStringLiteral("*"), QString(),
        QStringLiteral("ü;|&")};
    const Shell::Result r = run(QStringLiteral("/usr/bin/printf"), QStringList{QStringLiteral("[%s]\\n")} + args);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.output, QStringLiteral("[$HOME]\n[a b]\n['q']\n[*]\n[]\n[ü;|&]\n"));
}

TEST(Shell, ProgramThatCannotStartGivesMinusOneAndTheReason) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString notExecutable = dir.filePath(QStringLiteral("plain.txt"));
    TestSupport::writeFile(notExecutable, "echo hi\n", 0644);

    const struct {
        QString path;
        int error;
    } cases[] = {
        {QStringLiteral("/nonexistent/orvantic-nothing"), ENOENT},
        {dir.filePath(QStringLiteral("missing")), ENOENT},
        {notExecutable, EACCES},
        {dir.path(), EACCES},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const Shell::Result r = run(c.path, {});
        EXPECT_EQ(r.status, -1);
        EXPECT_FALSE(r.output.isEmpty());
        EXPECT_EQ(r.output, qt_error_string(c.error));
    }
}

TEST(Shell, TimeOutTerminatesAndKeepsWhatArrivedWhenTheProgramDies) {
    // exec: the shell becomes sleep, so the terminate request ends the only writer of the pipe.
    const Shell::Result r = shell(QStringLiteral("echo early; exec sleep 3600"), 500ms);
    EXPECT_EQ(r.status, -2);
    EXPECT_EQ(r.output, QStringLiteral("early\n"));
}

namespace {

// Ended: no longer running (an orphan that ended may wait as a zombie for a parent that is not ours).
bool gone(pid_t pid) {
    return !ProcessGroup::running(pid);
}

pid_t pidIn(const QString& file) {
    return pid_t(TestSupport::readFile(file).trimmed().toLongLong());
}

} // namespace

// A program that outlives its time-out is ended with everything it started, on the caller's thread: SIGTERM to its
// group, SIGKILL after the grace for what ignores that. Nothing of it is left running or uncollected, no thread is
// left behind, and what it printed is kept.
TEST(Shell, TimeOutEndsTheProgramsWholeGroupAndLeavesNothingBehind) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const struct {
        const char* name;
        const char* script; // %1: a file for the process number of what must end
        QString output;
    } cases[] = {
        {"ignores the terminate request", "trap '' TERM; echo early; echo $$ > '%1'; sleep 3600",
         QStringLiteral("early\n")},
        {"a background child holds the pipe", "echo started; sleep 3600 & echo $! > '%1'", QStringLiteral("started\n")},
        {"a child that ignores the terminate request holds the pipe",
         "echo started; (trap '' TERM; exec sleep 3600) & echo $! > '%1'", QStringLiteral("started\n")},
    };
    const QString pidFile = dir.filePath(QStringLiteral("pid"));
    const auto check = [&](const auto& c) {
        QFile::remove(pidFile);
        const Shell::Result r = shell(QString::fromUtf8(c.script).arg(pidFile), 300ms);
        EXPECT_EQ(r.status, Shell::timedOut);
        EXPECT_EQ(r.output, c.output);
        const pid_t pid = pidIn(pidFile);
        ASSERT_GT(pid, 1);
        // Ended by then; a process that is not the program's own child may take a moment to be reported so.
        EXPECT_TRUE(TestSupport::waitUntil([&] { return gone(pid); }));
    };
    const int threadsBefore = TestSupport::threadCount();
    for (int round = 1; round <= 2; ++round) // more than one of each: none leaves a thread of its own
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", round " + std::to_string(round));
            check(c);
        }
    EXPECT_TRUE(TestSupport::threadCountIs(threadsBefore));
}

TEST(Shell, OneDeadlineCoversTheOutputAndTheExit) {
    // A program that closes its output and goes on is waited for only until the time-out, then ended as one that
    // keeps writing is; what it wrote before is kept, since its output had ended. Those that stay would stay for an
    // hour: a run that returns has ended them.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const struct {
        const char* name;
        QString script;
        std::chrono::milliseconds timeout;
        int status;
        const char* pidFile; // where the program that must be ended writes its process number; none when it ends
    } cases[] = {
        {"exits within the time-out", QStringLiteral("echo bye; exec >&- 2>&-; sleep 0.2; exit 4"), ample, 4, nullptr},
        {"stays past the time-out", QStringLiteral("echo bye; exec >&- 2>&-; echo $$ > '%1/stays'; sleep 3600"), 500ms,
         -2, "stays"},
        {"ignores the terminate request",
         QStringLiteral("trap '' TERM; echo bye; exec >&- 2>&-; echo $$ > '%1/ignores'; sleep 3600"), 500ms, -2,
         "ignores"},
    };
    const auto check = [&](const auto& c) {
        const QString script = c.script.contains(QStringLiteral("%1")) ? c.script.arg(dir.path()) : c.script;
        const Shell::Result r = shell(script, c.timeout);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.output, QStringLiteral("bye\n"));
        if (!c.pidFile)
            return;
        // Gone and collected (no zombie left behind), the one deaf to SIGTERM too.
        const pid_t pid = pidIn(dir.filePath(QString::fromLatin1(c.pidFile)));
        ASSERT_GT(pid, 1);
        EXPECT_TRUE(gone(pid));
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        check(c);
    }
}

// An interrupt ends a run at once, whatever its time-out: the process's interrupt descriptor (readable: for the runs
// in flight and every later one, until it is unset) or interruptRunning() (the runs in flight only).
TEST(Shell, AnInterruptEndsTheProgramAtOnce) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString marker = dir.filePath(QStringLiteral("started"));
    const QString script = QStringLiteral("echo $$ > '%1'; echo waiting; sleep 60").arg(marker);
    int fds[2] = {-1, -1};
    ASSERT_EQ(::pipe(fds), 0);

    const struct {
        const char* name;
        std::function<void()> interrupt;
        int watched; // the interrupt descriptor while the run goes
    } cases[] = {
        {"interruptRunning", [] { Shell::interruptRunning(); }, -1},
        {"the interrupt descriptor becomes readable", [&] { ASSERT_EQ(::write(fds[1], "x", 1), 1); }, fds[0]},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(marker);
        Shell::setInterruptDescriptor(c.watched);
        auto run = std::async(std::launch::async, [&] { return shell(script, 1h); });
        EXPECT_TRUE(TestSupport::waitUntil([&] { return !TestSupport::readFile(marker).isEmpty(); }));
        c.interrupt();
        if (run.wait_for(30s) != std::future_status::ready) {
            ADD_FAILURE() << "not interrupted";
            Shell::interruptRunning(); // the run has to end before the next case
        }
        const Shell::Result r = run.get();
        EXPECT_EQ(r.status, Shell::interrupted);
        EXPECT_EQ(r.output, QStringLiteral("waiting\n"));
        EXPECT_TRUE(gone(pidIn(marker))) << "the program was collected";
    }

    // The descriptor stays readable: a later run ends at once, before its program has printed anything.
    const Shell::Result later = shell(QStringLiteral("sleep 60"), 1h);
    EXPECT_EQ(later.status, Shell::interrupted);
    // Unset, it is watched no more; interruptRunning() reached only the runs of its moment.
    Shell::setInterruptDescriptor(-1);
    EXPECT_EQ(shell(QStringLiteral("echo fine")), (Shell::Result{0, QStringLiteral("fine\n")}));
    ::close(fds[0]);
    ::close(fds[1]);
}

TEST(Shell, ChildEnvironmentHasTheWidenedSearchPath) {
    const QString home = Platform::homeDir();
    const QString ownPath = qEnvironmentVariable("PATH");
    using Env = std::optional<QMap<QString, QString>>;
    const struct {
        const char* name;
        Env env;
        QStringList expected; // the child's whole environment, sorted
    } cases[] = {
        {"own env without PATH",
         Env(QMap<QString, QString>{{QStringLiteral("FOO"), QStringLiteral("bar baz")}}),
         {QStringLiteral("FOO=bar baz"), QStringLiteral("PATH=") + SearchPath::widened(home, std::nullopt)}},
        {"own env with PATH",
         Env(QMap<QString, QString>{{QStringLiteral("PATH"), QStringLiteral("/opt/x::/usr/bin")},
                                    {QStringLiteral("LANG"), QStringLiteral("C")}}),
         {QStringLiteral("LANG=C"),
          QStringLiteral("PATH=") + SearchPath::widened(home, QStringLiteral("/opt/x::/usr/bin"))}},
        {"empty env",
         Env(QMap<QString, QString>{}),
         {QStringLiteral("PATH=") + SearchPath::widened(home, std::nullopt)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Shell::Result r = run(QStringLiteral("/usr/bin/env"), {}, c.env);
        EXPECT_EQ(r.status, 0);
        QStringList lines = r.output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        lines.sort();
        EXPECT_EQ(lines, c.expected);
    }
}

TEST(Shell, WithoutOwnEnvironmentTheChildInheritsOursWithTheWidenedPath) {
    const Shell::Result r = shell(QStringLiteral("printf '%s\\n%s\\n' \"$HOME\" \"$PATH\""));
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.output, TestSupport::home() + QLatin1Char('\n') +
                            SearchPath::widened(Platform::homeDir(), qEnvironmentVariable("PATH")) + QLatin1Char('\n'));
}

TEST(Shell, ConcurrentRunsDoNotLeakTheirPipesIntoEachOther) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString marker = dir.filePath(QStringLiteral("started"));
    const QString go = dir.filePath(QStringLiteral("go"));
    const QStringList listFds = {QStringLiteral("-c"), QStringLiteral("ls /dev/fd/")};
    const Shell::Result baseline = run(sh, listFds);
    ASSERT_EQ(baseline.status, 0);

    // While this run is in progress (until the test lets it end) its pipe is open in our process.
    auto busy = std::async(std::launch::async, [&] {
        return shell(QStringLiteral("touch '%1'; echo busy; while [ ! -e '%2' ]; do sleep 0.02; done").arg(marker, go));
    });
    EXPECT_TRUE(TestSupport::waitUntil([&] { return QFile::exists(marker); }));
    const Shell::Result during = run(sh, listFds);
    TestSupport::writeFile(go, "");
    EXPECT_EQ(during.status, 0);
    EXPECT_EQ(during.output, baseline.output);

    const Shell::Result first = busy.get();
    EXPECT_EQ(first.status, 0);
    EXPECT_EQ(first.output, QStringLiteral("busy\n"));
}

TEST(Shell, RunsOnSeveralThreadsAtOnce) {
    std::vector<std::future<Shell::Result>> runs;
    runs.reserve(6);
    for (int i = 0; i < 6; ++i)
        runs.push_back(std::async(std::launch::async, [i] {
            return shell(QStringLiteral("i=0; while [ $i -lt 2000 ]; do echo %1; i=$((i+1)); done").arg(i));
        }));
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        const Shell::Result r = runs[size_t(i)].get();
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.output, QString(QString::number(i) + QLatin1Char('\n')).repeated(2000));
    }
}
