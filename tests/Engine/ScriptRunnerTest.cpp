#include "Engine/ScriptRunner.h"

#include "Engine/LogParser.h"
#include "Platform/Platform.h"
#include "Process/ChildProcess.h"
#include "ProcessGroup.h"
#include "TestSupport.h"
#include "Util/Diagnostics.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <iterator>
#include <mutex>
#include <optional>
#include <random>

#include <sys/stat.h>

using namespace std::chrono_literals;

namespace {

// What a run handed to its callbacks. Shared with the callbacks, which may outlive a test's scope on the runner's
// threads.
struct Recorder {
    // Guards the results below. It is mutable so that the const getters can lock it. The exit
    // handler sets its fields in one locked step, so once exitStatus() has a value, tailAtExit and
    // exitCalls are set too.
    mutable std::mutex mutex;
    QStringList lines;
    QByteArray text; // what a TextHandler got
    // Empty until the exit handler ran, which keeps "not ended yet" apart from status 0.
    std::optional<int> status;
    // Counted, and not just noted, so that a second report of the same exit would show.
    int exitCalls = 0;
    // What tail() gave at the moment of the exit. Comparing it with the expected output shows that
    // the lines had arrived before the exit was reported. It stays empty in tests that don't set
    // runner.
    QString tailAtExit;
    // Weak, so that a recorder held by the callbacks does not keep the runner alive through them.
    // It has to be set before the run starts, because the exit handler reads it without a lock.
    std::weak_ptr<ScriptRunner> runner;

    static std::shared_ptr<Recorder> make() { return std::make_shared<Recorder>(); }

    // Hands out a copy made under the lock, so the caller can walk through it while further lines
    // arrive.
    QStringList seen() const {
        const std::lock_guard<std::mutex> lock(mutex);
        return lines;
    }
    QByteArray seenText() const {
        const std::lock_guard<std::mutex> lock(mutex);
        return text;
    }
    std::optional<int> exitStatus() const {
        const std::lock_guard<std::mutex> lock(mutex);
        return status;
    }
};

// The handler captures the shared pointer by value, so the recorder lives as long as any copy of
// the handler does, even after the test has returned.
ScriptRunner::LineHandler onLine(const std::shared_ptr<Recorder>& r) {
    return [r](const QString& line) {
        const std::lock_guard<std::mutex> lock(r->mutex);
        r->lines << line;
    };
}

// The view does not own its bytes; appending copies them into the recorder, which may be read long
// after the call.
ScriptRunner::TextHandler onText(const std::shared_ptr<Recorder>& r) {
    return [r](QByteArrayView text) {
        const std::lock_guard<std::mutex> lock(r->mutex);
        r->text += text;
    };
}

// Asks the runner for its tail before it takes the recorder's lock, so no call into the runner is
// made with that lock held. If the runner is already gone, the status is still recorded and the
// tail stays empty.
ScriptRunner::ExitHandler onExit(const std::shared_ptr<Recorder>& r) {
    return [r](int status) {
        QString output;
        if (const auto runner = r->runner.lock())
            output = runner->tail();
        const std::lock_guard<std::mutex> lock(r->mutex);
        r->status = status;
        r->tailAtExit = output;
        ++r->exitCalls;
    };
}

class ScriptRunnerTest : public testing::Test {
protected:
    // The product's; a test that waits for one of them to run out shortens it.
    Timeouts limits;
    QTemporaryDir temp;
    // The folder is not created here; making it is left to the runner.
    QString logDir() const { return temp.filePath(QStringLiteral("logs")); }
    QString workDir() const { return temp.path(); }

    QString writeScript(const QByteArray& body, const QString& name = QStringLiteral("script.sh")) {
        QString path = temp.filePath(name);
        TestSupport::writeFile(path, body, 0644);
        return path;
    }

    // Runs a script to its end and answers the recorder.
    std::shared_ptr<Recorder> runToEnd(const std::shared_ptr<ScriptRunner>& runner, const QByteArray& body,
                                       const QStringList& args = {}, const QMap<QString, QString>& env = {}) {
        auto rec = Recorder::make();
        rec->runner = runner;
        // EXPECT and not ASSERT, because an ASSERT macro returns without a value and so can't be
        // used in a function that returns one. After a failed start the wait below runs into its
        // time-out, and the caller gets a recorder without a status.
        EXPECT_TRUE(runner->run(writeScript(body), args, workDir(), env, onLine(rec), onExit(rec)));
        EXPECT_TRUE(TestSupport::waitUntil([&] { return rec->exitStatus().has_value(); }));
        return rec;
    }

    // Runs a script that prints pieces one after another, each only once the runner has taken the ones before it
    // (its log holds them, as it is written as bytes arrive), so that every piece comes in a read of its own; answers
    // the recorder at the end.
    std::shared_ptr<Recorder> runInPieces(const std::shared_ptr<ScriptRunner>& runner,
                                          const QList<QByteArray>& pieces) {
        const int run = ++pieceRuns; // each run's files of its own
        const auto goFile = [&](qsizetype piece) {
            return temp.filePath(QStringLiteral("go-%1-%2").arg(run).arg(piece));
        };
        QByteArray body;
        for (qsizetype i = 0; i < pieces.size(); ++i) {
            const QString piece = temp.filePath(QStringLiteral("piece-%1-%2").arg(run).arg(i));
            TestSupport::writeFile(piece, pieces[i]);
            body += "cat '" + piece.toUtf8() + "'\n";
            if (i + 1 < pieces.size())
                body += "while [ ! -e '" + goFile(i).toUtf8() + "' ]; do sleep 0.01; done\n";
        }
        auto rec = Recorder::make();
        rec->runner = runner;
        EXPECT_TRUE(runner->run(writeScript(body), {}, workDir(), {}, onLine(rec), onExit(rec)));
        QByteArray taken;
        for (qsizetype i = 0; i + 1 < pieces.size(); ++i) {
            taken += pieces[i];
            EXPECT_TRUE(TestSupport::waitUntil([&] { return TestSupport::readFile(runner->logURL()) == taken; }))
                << "the runner never took piece " << i;
            TestSupport::writeFile(goFile(i), "");
        }
        EXPECT_TRUE(TestSupport::waitUntil([&] { return rec->exitStatus().has_value(); }));
        return rec;
    }

    int pieceRuns = 0;

    // The same with the lines handed over as text.
    std::shared_ptr<Recorder> runTextToEnd(const std::shared_ptr<ScriptRunner>& runner, const QByteArray& body) {
        auto rec = Recorder::make();
        rec->runner = runner;
        // Uses the text handler, so the result is in seenText() and the recorder's lines stay
        // empty.
        EXPECT_TRUE(runner->runText(writeScript(body), {}, workDir(), {}, onText(rec), onExit(rec)));
        EXPECT_TRUE(TestSupport::waitUntil([&] { return rec->exitStatus().has_value(); }));
        return rec;
    }
};

} // namespace

TEST_F(ScriptRunnerTest, LinesOutputAndLogFromWhatTheScriptPrints) {
    const QString esc(QChar(0x1B));
    const struct {
        const char* name;
        QByteArray script;
        QStringList lines; // what the callback gets
        QString output;    // tail() at the end
        QByteArray log;    // the log file's bytes
        int status;
        QList<QByteArray> pieces; // instead of the script: what a script prints in reads of their own
    } cases[] = {
        {"line split across reads", {}, {QStringLiteral("abc")}, QStringLiteral("abc\n"), "abc\n", 0, {"a", "bc\n"}},
        {"character split across reads",
         {},
         {QStringLiteral("ç")},
         QStringLiteral("ç\n"),
         "\xc3\xa7\n",
         0,
         {"\xc3", "\xa7\n"}},
        {"carriage return before line feed",
         "printf 'abc\\r\\n'",
         {QStringLiteral("abc")},
         QStringLiteral("abc\r\n"),
         "abc\r\n",
         0,
         {}},
        {"progress with carriage returns",
         {},
         {QStringLiteral("10%20%30%")},
         QStringLiteral("10%\r20%\r30%\n"),
         "10%\r20%\r30%\n",
         0,
         {"10%\r", "20%\r30%\n"}},
        {"colour codes",
         "printf '\\033[32mok\\033[0m\\n'",
         {QStringLiteral("ok")},
         esc + QStringLiteral("[32mok") + esc + QStringLiteral("[0m\n"),
         "\x1b[32mok\x1b[0m\n",
         0,
         {}},
        {"final partial line",
         "printf 'one\\ndone'",
         {QStringLiteral("one"), QStringLiteral("done")},
         QStringLiteral("one\ndone\n"),
         "one\ndone",
         0,
         {}},
        {"nothing printed", "exit 0", {}, QString(), "", 0, {}},
        {"empty line", "printf '\\n'", {QString()}, QStringLiteral("\n"), "\n", 0, {}},
        {"invalid UTF-8",
         "printf 'a\\377b\\n'",
         {QStringLiteral("a") + QChar(0xFFFD) + QStringLiteral("b")},
         QStringLiteral("a") + QChar(0xFFFD) + QStringLiteral("b\n"),
         "a\xff"
         "b\n",
         0,
         {}},
        {"stdout and stderr in order",
         "echo out; echo err >&2; echo out2",
         {QStringLiteral("out"), QStringLiteral("err"), QStringLiteral("out2")},
         QStringLiteral("out\nerr\nout2\n"),
         "out\nerr\nout2\n",
         0,
         {}},
        {"stdin at end of file",
         "if read x; then echo got; else echo eof; fi",
         {QStringLiteral("eof")},
         QStringLiteral("eof\n"),
         "eof\n",
         0,
         {}},
        {"exit status",
         "echo failing; exit 7",
         {QStringLiteral("failing")},
         QStringLiteral("failing\n"),
         "failing\n",
         7,
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto runner = ScriptRunner::create(logDir(), limits);
        const auto rec = c.pieces.isEmpty() ? runToEnd(runner, c.script) : runInPieces(runner, c.pieces);
        EXPECT_EQ(rec->exitStatus(), c.status);
        EXPECT_EQ(rec->seen(), c.lines);
        EXPECT_EQ(runner->tail(), c.output);
        EXPECT_EQ(rec->tailAtExit, c.output) << "every line arrives before the exit";
        EXPECT_EQ(TestSupport::readFile(runner->logURL()), c.log);
    }
}

TEST_F(ScriptRunnerTest, ScriptGetsItsArgumentsFolderAndExactlyTheGivenEnvironment) {
    const auto runner = ScriptRunner::create(logDir(), limits);
    const QString sub = temp.filePath(QStringLiteral("work dir"));
    ASSERT_TRUE(QDir().mkpath(sub));
    auto rec = Recorder::make();
    const QString script = writeScript("printf '%s|' \"$#\" \"$1\" \"$2\" \"$FOO\" \"${HOME-unset}\" \"$PWD\"; echo");
    ASSERT_TRUE(runner->run(script, {QStringLiteral("a b"), QStringLiteral("$x")}, sub,
                            {{QStringLiteral("FOO"), QStringLiteral("bär")}}, onLine(rec), onExit(rec)));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return rec->exitStatus().has_value(); }));
    EXPECT_EQ(rec->seen(), QStringList{QStringLiteral("2|a b|$x|bär|unset|%1|").arg(sub)});
}

TEST_F(ScriptRunnerTest, StartFailureBecomesANoteAndNeverReportsAnExit) {
    auto runner = ScriptRunner::create(logDir(), limits);
    auto rec = Recorder::make();
    const QString missing = temp.filePath(QStringLiteral("no/such/folder"));
    EXPECT_FALSE(runner->run(writeScript("echo never"), {}, missing, {}, onLine(rec), onExit(rec)));
    const QString reason = ChildProcess::errorText(ENOENT);
    EXPECT_EQ(rec->seen(), QStringList{reason});
    EXPECT_EQ(runner->tail(), reason + QLatin1Char('\n'));
    EXPECT_EQ(TestSupport::readFile(runner->logURL()), (reason + QLatin1Char('\n')).toUtf8());
    runner->cancel(); // nothing to interrupt
    runner.reset();   // an end it had to report would have come by now
    EXPECT_FALSE(rec->exitStatus().has_value());
    EXPECT_EQ(rec->exitCalls, 0);
}

TEST_F(ScriptRunnerTest, ServesOneRunOnly) {
    const auto runner = ScriptRunner::create(logDir(), limits);
    const auto first = runToEnd(runner, "echo first");
    auto second = Recorder::make();
    EXPECT_FALSE(runner->run(writeScript("echo second"), {}, workDir(), {}, onLine(second), onExit(second)));
    EXPECT_EQ(runner->tail(), QStringLiteral("first\n"));
    EXPECT_EQ(first->exitStatus(), 0);
}

TEST_F(ScriptRunnerTest, NotesShareTheLogTheOutputAndTheCallback) {
    const auto runner = ScriptRunner::create(logDir(), limits);
    auto notes = Recorder::make();
    runner->note(QStringLiteral("==> Copying the files: /tmp/x"), onLine(notes));
    runner->note(QStringLiteral("$ 'a b'\n\033[1mbold\033[0m"), onLine(notes));
    EXPECT_EQ(notes->seen(), (QStringList{QStringLiteral("==> Copying the files: /tmp/x"), QStringLiteral("$ 'a b'"),
                                          QStringLiteral("bold")}));
    const auto rec = runToEnd(runner, "echo script");
    EXPECT_EQ(runner->tail(), QStringLiteral("==> Copying the files: /tmp/x\n$ 'a b'\n\033[1mbold\033[0m\nscript\n"));
    EXPECT_EQ(TestSupport::readFile(runner->logURL()),
              QByteArray("==> Copying the files: /tmp/x\n$ 'a b'\n\033[1mbold\033[0m\nscript\n"));
}

TEST_F(ScriptRunnerTest, NoteJoinsTheUnfinishedLastLine) {
    const auto runner = ScriptRunner::create(logDir(), limits);
    auto rec = Recorder::make();
    rec->runner = runner;
    const QString go = temp.filePath(QStringLiteral("go"));
    const QByteArray body =
        "printf partial; while [ ! -e '" + go.toUtf8() + "' ]; do sleep 0.02; done; printf ' tail\\n'";
    ASSERT_TRUE(runner->run(writeScript(body), {}, workDir(), {}, onLine(rec), onExit(rec)));
    // The log is written as bytes arrive, so once it holds them the runner has them too.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return TestSupport::readFile(runner->logURL()) == "partial"; }));
    runner->note(QStringLiteral("NOTE"), onLine(rec));
    TestSupport::writeFile(go, "");
    ASSERT_TRUE(TestSupport::waitUntil([&] { return rec->exitStatus().has_value(); }));
    EXPECT_EQ(rec->seen(), (QStringList{QStringLiteral("partialNOTE"), QStringLiteral(" tail")}));
    EXPECT_EQ(runner->tail(), QStringLiteral("partialNOTE\n tail\n"));
}

TEST_F(ScriptRunnerTest, BackgroundChildHoldingThePipeDelaysTheExitOnlyUntilTheDrainTimeOut) {
    limits.outputDrain = 200ms;
    const auto runner = ScriptRunner::create(logDir(), limits);
    auto rec = Recorder::make();
    rec->runner = runner;
    const QString go = temp.filePath(QStringLiteral("go"));
    // The background child writes only after the exit was reported, then leaves a partial line.
    const QByteArray body =
        "echo start; (while [ ! -e '" + go.toUtf8() + "' ]; do sleep 0.02; done; echo late; printf tail) & exit 3";
    ASSERT_TRUE(runner->run(writeScript(body), {}, workDir(), {}, onLine(rec), onExit(rec)));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return rec->exitStatus().has_value(); }));
    EXPECT_EQ(rec->exitStatus(), 3);
    EXPECT_EQ(rec->tailAtExit, QStringLiteral("start\n"));

    TestSupport::writeFile(go, "");
    ASSERT_TRUE(TestSupport::waitUntil([&] { return rec->seen().size() == 3; }));
    EXPECT_EQ(rec->seen(), (QStringList{QStringLiteral("start"), QStringLiteral("late"), QStringLiteral("tail")}));
    EXPECT_EQ(runner->tail(), QStringLiteral("start\nlate\ntail\n"));
    EXPECT_EQ(rec->exitCalls, 1);
}

TEST_F(ScriptRunnerTest, CancelInterruptsTheScriptAndWhatItRuns) {
    const struct {
        const char* name;
        QByteArray script;
        int status;
        QStringList lines;
    } cases[] = {
        {"plain script", "echo ready; sleep 30; echo after", 128 + 2, {QStringLiteral("ready")}},
        {"script with its own handler",
         // The script waits in the wait builtin, which a trapped signal ends at once. (Waiting on a foreground child
         // instead races: an interrupt that lands as the child ends by itself is taken by bash as the child's.)
         "sleep 300 & child=$!; trap 'kill $child; echo interrupted; exit 5' INT; echo ready; wait; echo after",
         5,
         {QStringLiteral("ready"), QStringLiteral("interrupted")}},
    };
    const auto check = [&](const auto& c) {
        const auto runner = ScriptRunner::create(logDir(), limits);
        auto rec = Recorder::make();
        ASSERT_TRUE(runner->run(writeScript(c.script), {}, workDir(), {}, onLine(rec), onExit(rec)));
        ASSERT_TRUE(TestSupport::waitUntil([&] { return !rec->seen().isEmpty(); }));
        runner->cancel();
        ASSERT_TRUE(TestSupport::waitUntil([&] { return rec->exitStatus().has_value(); }));
        EXPECT_EQ(rec->exitStatus(), c.status);
        EXPECT_EQ(rec->seen(), c.lines);
        runner->cancel(); // after the end: nothing happens
        EXPECT_EQ(rec->exitCalls, 1);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        check(c);
    }
}

TEST_F(ScriptRunnerTest, CancelBeforeRunChangesNothing) {
    const auto runner = ScriptRunner::create(logDir(), limits);
    runner->cancel();
    const auto rec = runToEnd(runner, "sleep 0.1; echo done");
    EXPECT_EQ(rec->exitStatus(), 0);
    EXPECT_EQ(rec->seen(), QStringList{QStringLiteral("done")});
}

// The runner's owner waits for it: destroying a runner whose script still runs ends the script's whole group at once,
// reports the end (once, before the destructor returns) and leaves no thread of the runner behind. One whose script
// ended by itself stops reading the pipe that something the script left running still holds, and leaves that alone.
TEST_F(ScriptRunnerTest, DestroyingTheRunnerEndsWhatItServesAndJoinsItsThreads) {
    limits.outputDrain = 100ms;
    const struct {
        const char* name;
        QByteArray body;
        bool endsFirst;            // the run ends before the runner goes
        std::optional<int> status; // what the end reports
        bool backgroundChildStays; // a process of the script's group is left
    } cases[] = {
        {"a script still running", "echo ready; sleep 300", false, 128 + 9, false},
        {"a script that ignores SIGINT and SIGTERM", "trap '' INT TERM; echo ready; sleep 300 & wait", false, 128 + 9,
         false},
        {"a background child holding the pipe", "sleep 300 & echo ready; exit 4", true, 4, true},
    };
    const auto check = [&](const auto& c) {
        const QString groupFile = temp.filePath(QStringLiteral("group"));
        QFile::remove(groupFile);
        const int threadsBefore = TestSupport::threadCount();
        auto runner = ScriptRunner::create(logDir(), limits);
        auto rec = Recorder::make();
        rec->runner = runner;
        const QByteArray body = "echo $$ > '" + groupFile.toUtf8() + "'\n" + c.body;
        ASSERT_TRUE(runner->run(writeScript(body), {}, workDir(), {}, onLine(rec), onExit(rec)));
        ASSERT_TRUE(TestSupport::waitUntil([&] { return rec->seen().contains(QStringLiteral("ready")); }));
        const pid_t group = ProcessGroup::readId(groupFile);
        ASSERT_GT(group, 1);
        if (c.endsFirst) {
            ASSERT_TRUE(TestSupport::waitUntil([&] { return rec->exitStatus().has_value(); }));
        }
        EXPECT_GT(TestSupport::threadCount(), threadsBefore);

        runner.reset();
        EXPECT_EQ(rec->exitStatus(), c.status) << "reported before the runner was gone";
        EXPECT_EQ(rec->exitCalls, 1);
        EXPECT_TRUE(TestSupport::threadCountIs(threadsBefore)) << "a thread of the runner outlived it";
        const QList<pid_t> left = ProcessGroup::members(group);
        if (c.backgroundChildStays) {
            EXPECT_EQ(left.size(), 1) << "the background child stays";
        } else {
            EXPECT_TRUE(TestSupport::waitUntil([&] { return ProcessGroup::members(group).isEmpty(); }, 2000))
                << left.size() << " processes of the group are left";
        }
        ProcessGroup::killAll(group);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        check(c);
    }
}

// The log keeps everything until it cannot: once its file is gone (or a write fails), the run goes on, nothing more is
// written, and logCut() says after how many bytes and why. The output kept in memory, the lines and the end are
// untouched.
TEST_F(ScriptRunnerTest, ALogThatIsRemovedIsCutAndTheRunGoesOn) {
    const auto runner = ScriptRunner::create(logDir(), limits);
    auto rec = Recorder::make();
    rec->runner = runner;
    const QByteArray go = temp.filePath(QStringLiteral("go")).toUtf8();
    const QByteArray body = "echo before; while [ ! -e '" + go + "' ]; do sleep 0.02; done; echo after\n" +
                            "while [ ! -e '" + go + "2' ]; do sleep 0.02; done; echo 'ERROR: broke'; exit 6";
    ASSERT_TRUE(runner->run(writeScript(body), {}, workDir(), {}, onLine(rec), onExit(rec)));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return TestSupport::readFile(runner->logURL()) == "before\n"; }));
    EXPECT_EQ(runner->logCut(), std::nullopt);
    ASSERT_TRUE(QFile::remove(runner->logURL()));
    TestSupport::writeFile(QString::fromUtf8(go), "");
    // "after" is the first write into the removed file: the cut is noticed there.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return rec->seen().size() == 2; }));
    TestSupport::writeFile(QString::fromUtf8(go + "2"), "");
    ASSERT_TRUE(TestSupport::waitUntil([&] { return rec->exitStatus().has_value(); }));

    EXPECT_EQ(rec->exitStatus(), 6);
    EXPECT_EQ(rec->seen(),
              (QStringList{QStringLiteral("before"), QStringLiteral("after"), QStringLiteral("ERROR: broke")}));
    EXPECT_EQ(runner->tail(), QStringLiteral("before\nafter\nERROR: broke\n"));
    ASSERT_TRUE(runner->failure());
    EXPECT_EQ(runner->failure()->message, QStringLiteral("broke"));
    const std::optional<ScriptRunner::LogCut> cut = runner->logCut();
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->bytes, qint64(sizeof "before\nafter\n" - 1));
    EXPECT_EQ(cut->error, 0);
    EXPECT_EQ(cut->summary(Lang::en), QStringLiteral("The log file is cut after 13 bytes: removed during the run."));
    EXPECT_EQ(cut->summary(Lang::tr),
              TestSupport::u8("Günlük dosyası 13 bayttan sonra kesildi: işlem sırasında silindi."));
    EXPECT_EQ(cut->warning(Lang::en, QStringLiteral("/l/x.log")),
              QStringLiteral("WARNING: The log file /l/x.log is cut after 13 bytes (removed during the run); the run "
                             "went on, but the rest of its output is not in the file."));
    EXPECT_EQ(cut->warning(Lang::tr, QStringLiteral("/l/x.log")),
              TestSupport::u8("UYARI: /l/x.log günlük dosyası 13 bayttan sonra kesildi (işlem sırasında silindi); "
                              "işlem sürdü, ama çıktının geri kalanı dosyada yok."));
    EXPECT_FALSE(QFileInfo::exists(runner->logURL())) << "nothing wrote a new file in its place";
}

// The program's own warnings go into the open run's log as lines of their own, and to standard error; once the run's
// log is closed they reach it no more.
TEST_F(ScriptRunnerTest, TheProgramsOwnWarningsGoIntoTheRunsLog) {
    Diagnostics::install();
    const auto runner = ScriptRunner::create(logDir(), limits);
    auto rec = Recorder::make();
    const QString go = temp.filePath(QStringLiteral("go"));
    const QByteArray body = "printf 'partial'; while [ ! -e '" + go.toUtf8() + "' ]; do sleep 0.02; done; echo ' end'";
    ASSERT_TRUE(runner->run(writeScript(body), {}, workDir(), {}, onLine(rec), onExit(rec)));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return TestSupport::readFile(runner->logURL()) == "partial"; }));
    qCWarning(lcFiles, "a file of ours %s", "misbehaved");
    qCDebug(lcFiles, "a detail nobody asked for");
    TestSupport::writeFile(go, "");
    ASSERT_TRUE(TestSupport::waitUntil([&] { return rec->exitStatus().has_value(); }));
    qCWarning(lcFiles, "after the end");
    EXPECT_EQ(TestSupport::readFile(runner->logURL()),
              "partial\norvantic-installer: warning: orvantic.files: a file of ours misbehaved\n end\n");
    EXPECT_EQ(rec->seen(), (QStringList{QStringLiteral("partial end")})) << "not a line of the script's output";
}

TEST_F(ScriptRunnerTest, ManyLinesArriveWholeAndInOrder) {
    const auto runner = ScriptRunner::create(logDir(), limits);
    const auto rec = runToEnd(runner, "i=0; while [ $i -lt 50000 ]; do echo \"line $i ççç\"; i=$((i+1)); done");
    const QStringList lines = rec->seen();
    ASSERT_EQ(lines.size(), 50000);
    for (int i = 0; i < lines.size(); ++i)
        ASSERT_EQ(lines[i], QStringLiteral("line %1 ççç").arg(i));
    EXPECT_EQ(runner->tail(), lines.join(QLatin1Char('\n')) + QLatin1Char('\n'));
    EXPECT_EQ(TestSupport::readFile(runner->logURL()), runner->tail().toUtf8());
}

TEST_F(ScriptRunnerTest, LogFileIsPrivateAndNamedAfterTheStartTime) {
    const QString nested = temp.filePath(QStringLiteral("a/b/logs"));
    const auto runner = ScriptRunner::create(nested, limits);
    const QFileInfo log(runner->logURL());
    EXPECT_EQ(log.absolutePath(), nested);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^install-\\d{8}-\\d{6}\\.log$")).match(log.fileName()).hasMatch())
        << log.fileName().toStdString();
    EXPECT_TRUE(log.exists());
    EXPECT_EQ(TestSupport::fileMode(runner->logURL()), 0600);
    for (const QString& dir : {temp.filePath(QStringLiteral("a")), temp.filePath(QStringLiteral("a/b")), nested}) {
        SCOPED_TRACE(dir.toStdString());
        EXPECT_EQ(TestSupport::fileMode(dir), 0700) << dir.toStdString();
    }
}

TEST_F(ScriptRunnerTest, RunnersOfTheSameSecondKeepTheirOwnLogs) {
    const auto first = ScriptRunner::create(logDir(), limits);
    first->note(QStringLiteral("first run"), {});
    const auto second = ScriptRunner::create(logDir(), limits);
    second->note(QStringLiteral("second run"), {});
    EXPECT_NE(second->logURL(), first->logURL());
    EXPECT_EQ(TestSupport::readFile(first->logURL()), "first run\n");
    EXPECT_EQ(TestSupport::readFile(second->logURL()), "second run\n");
}

TEST_F(ScriptRunnerTest, WithoutALogFileTheRunStillWorks) {
    const QString blocker = temp.filePath(QStringLiteral("file"));
    TestSupport::writeFile(blocker, "not a folder");
    // Neither the log folder nor the temporary folder can hold a log.
    const QByteArray tmpdir = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(blocker));
    const auto runner = ScriptRunner::create(blocker + QStringLiteral("/logs"), limits);
    if (tmpdir.isEmpty())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", tmpdir);
    EXPECT_EQ(runner->logURL(), QString());
    runner->note(QStringLiteral("note"), {});
    const auto rec = runToEnd(runner, "echo out");
    EXPECT_EQ(rec->exitStatus(), 0);
    EXPECT_EQ(rec->seen(), QStringList{QStringLiteral("out")});
    EXPECT_EQ(runner->tail(), QStringLiteral("note\nout\n"));
}

TEST(ScriptRunnerDefaults, DefaultLogFolderIsTheUsersLogFolder) {
    EXPECT_EQ(ScriptRunner::defaultLogDir(), Platform::logDir());
    EXPECT_TRUE(ScriptRunner::defaultLogDir().startsWith(TestSupport::home()));
}

// Handed over as text, the lines are exactly what the line callback gets, in UTF-8, each followed by "\n": also for
// output full of colour sequences, carriage returns, byte-order marks, broken and valid multi-byte characters, and for
// random mixtures of them; the log and the kept output are the same either way.
TEST_F(ScriptRunnerTest, TextIsTheLinesTheLineCallbackGets) {
    const QByteArray pieces[] = {"\n",
                                 "\x1b[1;32m",
                                 "\x1b[0m",
                                 "\r",
                                 "\xef\xbb\xbf",
                                 "\xc3\xa7",
                                 "\xc3",
                                 "\xa7",
                                 "\xff",
                                 "\xe2\x82\xac",
                                 "\x1b]0;title\x07",
                                 "==> [3] step",
                                 "plain ",
                                 "\xf0\x9f\x98\x80",
                                 "\xed\xa0\x80"};
    std::mt19937 random(7);
    QByteArray mixture;
    while (mixture.size() < qsizetype(3) * 1024 * 1024)
        mixture += pieces[random() % std::size(pieces)];
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"plain lines", "one\ntwo\n\nthree\n"},
        {"colour, carriage returns, a partial last line", "\x1b[32mok\x1b[0m\n10%\r20%\r30%\nabc\r\ndone"},
        {"byte-order marks, broken and valid characters",
         "\xef\xbb\xbfmark\nin \xef\xbb\xbf middle\nbad \xff\xfe\n\xc3\n\xc3\xa7\xe2\x82\xac\n"},
        {"a random mixture", mixture},
    };
    const auto check = [&](const auto& c) {
        const QString data = temp.filePath(QStringLiteral("data"));
        TestSupport::writeFile(data, c.bytes);
        const QByteArray script = "cat '" + data.toUtf8() + "'";

        const auto lineRunner = ScriptRunner::create(temp.filePath(QStringLiteral("line-logs")), limits);
        const auto lines = runToEnd(lineRunner, script);
        QByteArray expected;
        for (const QString& line : lines->seen())
            expected += line.toUtf8() + '\n';
        ASSERT_FALSE(expected.isEmpty());

        const auto textRunner = ScriptRunner::create(temp.filePath(QStringLiteral("text-logs")), limits);
        const auto text = runTextToEnd(textRunner, script);
        EXPECT_EQ(text->exitStatus(), 0);
        const QByteArray got = text->seenText();
        qsizetype same = 0;
        while (same < std::min(got.size(), expected.size()) && got[same] == expected[same])
            ++same;
        EXPECT_EQ(same, expected.size()) << "differs from byte " << same
                                         << " on: " << got.mid(same, 40).toHex(' ').toStdString() << " instead of "
                                         << expected.mid(same, 40).toHex(' ').toStdString();
        EXPECT_EQ(got.size(), expected.size());
        EXPECT_EQ(textRunner->tail(), lineRunner->tail());
        EXPECT_TRUE(TestSupport::readFile(textRunner->logURL()) == c.bytes);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        check(c);
    }
}

// A callback that takes its time holds up neither the script nor the end of its output while it falls behind by less
// than the runner's queue of lines (a few MB): the script prints more than a pipe holds and ends while the callback
// still sits on the first lines, for longer than the drain time-out. Once the callback goes on, every line arrives,
// and only then the exit.
TEST_F(ScriptRunnerTest, SlowCallbackHoldsUpNeitherTheScriptNorTheEndOfItsOutput) {
    limits.outputDrain = 200ms;
    const int count = 100000; // about 2.5 MB
    const QString pidFile = temp.filePath(QStringLiteral("script.pid"));
    const QString ended = temp.filePath(QStringLiteral("ended"));
    const QByteArray body = "echo $$ > '" + pidFile.toUtf8() + "'\nawk 'BEGIN { for (i = 0; i < " +
                            QByteArray::number(count) + "; i++) printf \"line %07d of the flood\\n\", i }'\n: > '" +
                            ended.toUtf8() + "'\n";
    const auto check = [&](bool asText) {
        QFile::remove(ended);
        const auto runner = ScriptRunner::create(logDir(), limits);
        auto rec = Recorder::make();
        rec->runner = runner;
        const auto held = std::make_shared<std::atomic<bool>>(true);
        const auto wait = [held] {
            while (held->load())
                QThread::msleep(5);
        };
        const ScriptRunner::LineHandler lineHandler = onLine(rec);
        const ScriptRunner::TextHandler textHandler = onText(rec);
        const ScriptRunner::ExitHandler exitHandler = onExit(rec);
        const bool started = asText ? runner->runText(
                                          writeScript(body), {}, workDir(), {},
                                          [=](QByteArrayView text) {
                                              wait();
                                              textHandler(text);
                                          },
                                          exitHandler)
                                    : runner->run(
                                          writeScript(body), {}, workDir(), {},
                                          [=](const QString& line) {
                                              wait();
                                              lineHandler(line);
                                          },
                                          exitHandler);
        ASSERT_TRUE(started);
        const auto release = qScopeGuard([&] { held->store(false); }); // whatever fails, the callback goes on
        EXPECT_TRUE(TestSupport::waitUntil([&] { return QFileInfo::exists(ended); }, 30000))
            << "the script could not finish while the callback was held";
        // Once the script has been collected, the wait for the end of its output runs; it runs out meanwhile.
        const pid_t pid = ProcessGroup::readId(pidFile);
        EXPECT_TRUE(TestSupport::waitUntil([&] { return ProcessGroup::collected(pid); }, 30000));
        TestSupport::outlast(limits.outputDrain);
        EXPECT_FALSE(rec->exitStatus().has_value()) << "the exit came before the lines";
        held->store(false);
        ASSERT_TRUE(TestSupport::waitUntil([&] { return rec->exitStatus().has_value(); }, 30000));

        const QStringList got =
            asText ? QString::fromUtf8(rec->seenText()).split(QLatin1Char('\n'), Qt::SkipEmptyParts) : rec->seen();
        ASSERT_EQ(got.size(), count);
        for (int i = 0; i < count; ++i)
            ASSERT_EQ(got[i], QStringLiteral("line %1 of the flood").arg(i, 7, 10, QLatin1Char('0')));
        EXPECT_TRUE(
            rec->tailAtExit.endsWith(QStringLiteral("line %1 of the flood\n").arg(count - 1, 7, 10, QLatin1Char('0'))))
            << "every line is kept before the exit";
    };
    for (const bool asText : {false, true}) {
        SCOPED_TRACE(asText ? "as text" : "as lines");
        check(asText);
    }
}

namespace {

// Plain lines of 50 bytes, about bytes of them.
QByteArray filler(qsizetype bytes) {
    QByteArray lines;
    // Adds whole lines until the size is reached, so the result may run a little past it and ends
    // with a line feed. The running number makes the lines differ from each other.
    for (int i = 0; lines.size() < bytes; ++i)
        lines += "filler line " + QByteArray::number(i).rightJustified(8, '0') + " abcdefghijklmnopqrstuvwxyz\n";
    return lines;
}

// The output as the runner's callers used to get it whole: every line decoded on its own, each followed by "\n".
QString wholeOutput(const QByteArray& bytes) {
    QList<QByteArray> lines = bytes.split('\n');
    // split() gives an empty last part behind a final line feed: "a\nb\n" becomes "a", "b" and "".
    // Without removing it, the text would end with an empty line that the output doesn't have. An
    // unfinished last line is kept and gets its line feed below, as in the runner's tail().
    if (bytes.endsWith('\n'))
        lines.removeLast();
    QString text;
    for (const QByteArray& line : lines)
        text += QString::fromUtf8(line) + QLatin1Char('\n');
    return text;
}

} // namespace

// The failure the runner finds while the lines stream by is the one the old reading of the whole output finds (and
// the one the output holds), however the output arrives: an error block far before the end, long out of the tail, a
// block split across reads, a later block that replaces an earlier one, carriage returns, terminal sequences, bad
// bytes, Turkish texts, a last line without a line feed.
TEST_F(ScriptRunnerTest, FailureFoundWhileTheLinesStreamIsTheWholeOutputsFailure) {
    const QByteArray far = filler(qsizetype(3) * 1024 * 1024);
    const struct {
        const char* name;
        QList<QByteArray> reads; // written one after another, each in a read of its own
        std::optional<Failure> expected;
    } cases[] = {
        {"a block far before the end",
         {"==> [1] Step\nERROR: early\nFix: do this\nsee OV-1.2.3-L7\n", far},
         Failure{QStringLiteral("early"), QStringLiteral("do this"), QStringLiteral("OV-1.2.3-L7")}},
        {"a block split across reads",
         {"ERR", "OR: split\nFi", "x: mend it\nOV-2", ".0-L9\n"},
         Failure{QStringLiteral("split"), QStringLiteral("mend it"), QStringLiteral("OV-2.0-L9")}},
        {"a later block replaces an earlier one",
         {"ERROR: first\nFix: one\nOV-1-L1\n", filler(100000), "HATA: ikinci\n"},
         Failure{QStringLiteral("ikinci"), {}, {}}},
        {"carriage returns before the line feeds",
         {"ERROR: crlf\r\nFix: f\r\nOV-1-L2\r\n"},
         Failure{QStringLiteral("crlf"), QStringLiteral("f"), QStringLiteral("OV-1-L2")}},
        {"terminal sequences",
         {"\x1b[1;31mERROR: red\x1b[0m\n",
          "\x1b]0;title\x07"
          "Fix: titled\n",
          "O\x1b[0mV-3-L4\n"},
         Failure{QStringLiteral("red"), QStringLiteral("titled"), QStringLiteral("OV-3-L4")}},
        {"a sequence inside the prefix", {"ERR\x1b[0mOR: joined\n"}, Failure{QStringLiteral("joined"), {}, {}}},
        {"progress glued to an error", {"50%\rERROR: glued\n"}, std::nullopt},
        {"Turkish texts after Unicode spaces",
         {"\xc2\xa0 HATA: Docker Desktop \xc3\xa7"
          "al\xc4\xb1\xc5\x9f"
          "m\xc4\xb1yor.\n",
          "\xc3\x87\xc3\xb6z\xc3\xbcm: Docker Desktop'u a\xc3\xa7\xc4\xb1n\n"},
         Failure{TestSupport::u8("Docker Desktop çalışmıyor."), TestSupport::u8("Docker Desktop'u açın"), {}}},
        {"a fix and a code before any error", {"Fix: early\nOV-1-L1\nall fine\n"}, std::nullopt},
        {"bad bytes in the message",
         {"ERROR: bad \xff byte\n"},
         Failure{QStringLiteral("bad ") + QChar(0xFFFD) + QStringLiteral(" byte"), {}, {}}},
        {"a last line without a line feed", {"ERROR: unfinished"}, Failure{QStringLiteral("unfinished"), {}, {}}},
        {"a bare error prefix", {"ERROR:\nFix: only a fix\n"}, Failure{{}, QStringLiteral("only a fix"), {}}},
    };
    const auto check = [&](const auto& c) {
        const QByteArray written = c.reads.join();
        const QString whole = wholeOutput(written);
        ASSERT_EQ(LogParser::failure(whole), c.expected) << "the old reading";

        const auto runner = ScriptRunner::create(logDir(), limits);
        const auto rec = runInPieces(runner, c.reads);
        ASSERT_EQ(rec->exitStatus(), 0);
        EXPECT_EQ(runner->failure(), c.expected);
        EXPECT_EQ(TestSupport::readFile(runner->logURL()), written);
        if (whole.size() <= ScriptRunner::tailBytes) {
            EXPECT_EQ(runner->tail(), whole);
        } else {
            // Only the end is kept, from a line's start on; the failure was found long before it.
            const QString tail = runner->tail();
            EXPECT_LE(tail.toUtf8().size(), ScriptRunner::tailBytes);
            EXPECT_GT(tail.toUtf8().size(), ScriptRunner::tailBytes - 100);
            EXPECT_TRUE(whole.endsWith(tail));
            EXPECT_TRUE(tail.startsWith(QStringLiteral("filler line ")));
            EXPECT_FALSE(tail.contains(QStringLiteral("ERROR:")));
        }
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        check(c);
    }
}

// A line longer than the longest the runner keeps in one piece reaches the callback in pieces, none longer than
// that; the log keeps it whole.
TEST_F(ScriptRunnerTest, OverlongLineIsHandedOverInPieces) {
    const qsizetype length = ScriptRunner::maxLineBytes + ScriptRunner::maxLineBytes / 2;
    const auto runner = ScriptRunner::create(logDir(), limits);
    const auto rec =
        runToEnd(runner, "head -c " + QByteArray::number(length) + " /dev/zero | tr '\\0' x; echo; echo next");
    EXPECT_EQ(rec->exitStatus(), 0);
    const QStringList lines = rec->seen();
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], QString(ScriptRunner::maxLineBytes, QLatin1Char('x')));
    EXPECT_EQ(lines[1], QString(length - ScriptRunner::maxLineBytes, QLatin1Char('x')));
    EXPECT_EQ(lines[2], QStringLiteral("next"));
    EXPECT_EQ(TestSupport::readFile(runner->logURL()), QByteArray(length, 'x') + "\nnext\n");
}

// A stop ends the script and everything in its process group: SIGINT, then SIGTERM and SIGKILL for what outlives
// them. The run ends only once no process of the group is left. A script that ended by itself keeps its background
// children, even when a stop comes after its run.
TEST_F(ScriptRunnerTest, StopLeavesNoProcessOfTheScriptsGroup) {
    limits.stopStep = 300ms;
    limits.outputDrain = 300ms;
    const struct {
        const char* name;
        QByteArray body;
        int status;
        bool stopAfterTheEnd; // the stop comes once the run has ended
    } cases[] = {
        {"a background child that ignores SIGINT", "sleep 300 & echo ready; wait", 130, false},
        {"a script that ignores SIGINT and SIGTERM", "trap '' INT TERM; sleep 300 & echo ready; wait", 128 + 9, false},
        {"a script that handles SIGINT", "trap 'exit 5' INT; sleep 300 & echo ready; wait", 5, false},
        {"a script that ended by itself", "sleep 300 >/dev/null 2>&1 & echo ready", 0, true},
    };
    const auto check = [&](const auto& c) {
        const QString groupFile = temp.filePath(QStringLiteral("group"));
        QFile::remove(groupFile);
        const auto runner = ScriptRunner::create(logDir(), limits);
        auto rec = Recorder::make();
        const QByteArray body = "echo $$ > '" + groupFile.toUtf8() + "'\n" + c.body;
        ASSERT_TRUE(runner->run(writeScript(body), {}, workDir(), {}, onLine(rec), onExit(rec)));
        ASSERT_TRUE(TestSupport::waitUntil([&] { return rec->seen().contains(QStringLiteral("ready")); }));
        const pid_t group = ProcessGroup::readId(groupFile);
        ASSERT_GT(group, 1);
        if (c.stopAfterTheEnd) {
            ASSERT_TRUE(TestSupport::waitUntil([&] { return rec->exitStatus().has_value(); }));
        }
        runner->cancel();
        ASSERT_TRUE(TestSupport::waitUntil([&] { return rec->exitStatus().has_value(); }));
        EXPECT_EQ(rec->exitStatus(), c.status);
        const QList<pid_t> left = ProcessGroup::members(group);
        if (c.stopAfterTheEnd) {
            EXPECT_EQ(left.size(), 1) << "the background child stays";
        } else {
            EXPECT_TRUE(left.isEmpty()) << left.size() << " processes of the group are left";
        }
        ProcessGroup::killAll(group);
        EXPECT_EQ(rec->exitCalls, 1);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        check(c);
    }
}

// killNow() does not wait for the grace a stop gives: the script's whole group is ended at once and the script is
// reaped, even a script that ignores the gentler signals. Before the run and after its end it does nothing.
TEST_F(ScriptRunnerTest, KillNowEndsTheWholeGroupAtOnce) {
    const QString groupFile = temp.filePath(QStringLiteral("group"));
    limits.stopStep = 5min;
    const auto runner = ScriptRunner::create(logDir(), limits);
    runner->killNow(); // no run yet: nothing
    auto rec = Recorder::make();
    const QByteArray body = "echo $$ > '" + groupFile.toUtf8() + "'\ntrap '' INT TERM; sleep 300 & echo ready; wait";
    ASSERT_TRUE(runner->run(writeScript(body), {}, workDir(), {}, onLine(rec), onExit(rec)));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return rec->seen().contains(QStringLiteral("ready")); }));
    const pid_t group = ProcessGroup::readId(groupFile);
    ASSERT_GT(group, 1);
    runner->cancel(); // a stop under way, its SIGTERM minutes away
    runner->killNow();
    // SIGKILL ends a process as soon as the system gets to it: well within the grace, minutes away.
    EXPECT_TRUE(TestSupport::waitUntil([&] { return ProcessGroup::members(group).isEmpty(); }, 2000));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return rec->exitStatus().has_value(); }));
    EXPECT_EQ(rec->exitStatus(), 128 + 9);
    runner->killNow(); // after the end: nothing
    EXPECT_EQ(rec->exitCalls, 1);
    ProcessGroup::killAll(group);
}
