/*
 * Drives the installer engine from start to outcome against a throwaway payload of tiny shell
 * scripts, and checks the lines it reports, its outcome, its log and the files left on disk. Each
 * fixture test gets a fresh temporary folder, may write behaviour.sh to choose what the script
 * does, and then starts an Engine whose callbacks fill a RunRecord. The test thread polls that
 * record until an outcome arrives, because the script still runs after start() has returned. The
 * tests outside the fixture start no engine: they call static functions of Engine with tables of
 * inputs and expected results.
 */
#include "Engine/Engine.h"

#include "Engine/InstallScript.h"
#include "Process/Shell.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <mutex>

#include <unistd.h>

namespace {

// Everything one run handed to its callbacks; shared with them, since they run on the runner's threads.
struct RunRecord {
    // Mutable so that the const getters can lock it.
    mutable std::mutex mutex;
    QStringList lines;
    // A list rather than one value, so that an outcome reported twice shows up as a second
    // element.
    QList<Engine::Outcome> outcomes;

    // Returns a copy taken under the lock, so a test can search it while the run still appends.
    // Two calls during a run may differ.
    QStringList seen() const {
        const std::lock_guard<std::mutex> lock(mutex);
        return lines;
    }
    QList<Engine::Outcome> done() const {
        const std::lock_guard<std::mutex> lock(mutex);
        return outcomes;
    }
};

// A small payload: install.sh reports its arguments and part of its environment, then runs the optional
// behaviour.sh next to it (which each test writes to choose the output and the status).
const QByteArray installScript = "echo \"==> [1] Checks\"\n"
                                 "echo \"args: $*\"\n"
                                 "echo \"env: $ORVANTIC_LANG $NO_COLOR ${ORVANTIC_ADMIN_PASSWORD:+password-set}\"\n"
                                 "if [ -f ./behaviour.sh ]; then . ./behaviour.sh; fi\n";

// The test framework builds a new fixture object for each test, so no files carry over between
// tests. Rows of a table inside one test do share the folder.
class EngineTest : public testing::Test {
protected:
    QTemporaryDir temp;
    QString payload() const { return temp.filePath(QStringLiteral("payload")); }
    // SetUp does not create this folder or its parent, so an install run has to make both levels
    // itself.
    QString installDir() const { return temp.filePath(QStringLiteral("home/orvantic")); }
    QString logDir() const { return temp.filePath(QStringLiteral("logs")); }

    // A failed ASSERT here keeps the test body from running. Both scripts get execute permission,
    // and uninstall.sh prints one line only, which lets a test check the last line seen.
    void SetUp() override {
        ASSERT_TRUE(temp.isValid());
        TestSupport::writeFile(payload() + QStringLiteral("/install.sh"), installScript, 0755);
        TestSupport::writeFile(payload() + QStringLiteral("/uninstall.sh"), "echo \"uninstall: $*\"\n", 0755);
        TestSupport::writeFile(payload() + QStringLiteral("/VERSION"), "1.4.2\n");
        TestSupport::writeFile(payload() + QStringLiteral("/deploy/docker/compose.yml"), "services: {}\n");
    }

    // The file goes into the payload, so it must be written before the run and reaches the script
    // only through an action that copies. install.sh sources it, so "exit 3" in the body ends
    // install.sh itself with status 3.
    void setBehaviour(const QByteArray& body) {
        TestSupport::writeFile(payload() + QStringLiteral("/behaviour.sh"), body);
    }

    // An empty dir selects installDir(); a test passes its own only to aim the run at another
    // folder.
    InstallConfig config(Action action, Lang lang = Lang::en, const QString& dir = {}) const {
        InstallConfig c(dir.isEmpty() ? installDir() : dir, lang);
        c.action = action;
        return c;
    }

    // Starts the engine with callbacks that record its lines and outcomes.
    static std::shared_ptr<RunRecord> startRecording(Engine& engine) {
        // Both callbacks hold the record by value of the shared pointer, so it stays valid for
        // them even when a failed assertion ends the test early.
        auto r = std::make_shared<RunRecord>();
        engine.start(
            [r](const QString& line) {
                const std::lock_guard<std::mutex> lock(r->mutex);
                r->lines << line;
            },
            [r](const Engine::Outcome& outcome) {
                const std::lock_guard<std::mutex> lock(r->mutex);
                r->outcomes << outcome;
            });
        return r;
    }

    // Starts a run and waits for its outcome.
    std::shared_ptr<RunRecord> run(const InstallConfig& c, std::shared_ptr<Engine>* keep = nullptr) {
        auto engine = std::make_shared<Engine>(c, payload(), logDir(), Timeouts());
        auto r = startRecording(*engine);
        // EXPECT rather than ASSERT, since ASSERT works only in functions returning void. After a
        // timeout the record comes back without an outcome, so callers must check the size before
        // they take the first element.
        EXPECT_TRUE(TestSupport::waitUntil([&] { return !r->done().isEmpty(); }));
        if (keep)
            *keep = engine;
        return r;
    }
};

} // namespace

// The exit status decides the outcome: a line starting with "ERROR:" followed by exit 0 is still a
// success.
TEST_F(EngineTest, InstallCopiesThePayloadAndRunsTheScript) {
    setBehaviour("echo 'ERROR: only a warning'\nexit 0\n");
    InstallConfig c = config(Action::install);
    c.adminEmail = QStringLiteral("admin@example.com");
    c.adminPassword = QStringLiteral("s3cret pass");
    std::shared_ptr<Engine> engine;
    const auto r = run(c, &engine);

    EXPECT_EQ(r->done(), QList<Engine::Outcome>{Engine::Outcome::success()});
    // The whole list is compared, so order matters: copy notice, command line, then the script's
    // output. The command and arguments come from InstallScript, so this proves the engine uses
    // them, not what they contain. The env line shows the language, NO_COLOR as 1, and through the
    // :+ expansion that a password was set, without printing it.
    const QStringList expected = {
        QStringLiteral("==> Copying the files: ") + installDir(),
        QStringLiteral("$ ") + InstallScript::commandLine(c),
        QStringLiteral("==> [1] Checks"),
        QStringLiteral("args: ") + InstallScript::arguments(c).join(QLatin1Char(' ')),
        QStringLiteral("env: en 1 password-set"),
        QStringLiteral("ERROR: only a warning"),
    };
    EXPECT_EQ(r->seen(), expected);
    // Looking for only the part before the space finds the password even if quoting had changed
    // how the space is written.
    EXPECT_FALSE(engine->runner().tail().contains(QStringLiteral("s3cret")));
    EXPECT_EQ(TestSupport::readFile(installDir() + QStringLiteral("/deploy/docker/compose.yml")), "services: {}\n");
    EXPECT_EQ(TestSupport::readFile(installDir() + QStringLiteral("/VERSION")), "1.4.2\n");
    // The log must hold the same lines as the callback received, each ended by a newline, and
    // nothing else.
    EXPECT_EQ(TestSupport::readFile(engine->runner().logURL()), (expected.join(QLatin1Char('\n')) + '\n').toUtf8());
}

// The copy lays the payload over the folder instead of replacing it: VERSION goes from 0.9.0 to
// 2.0.0, while .env, which the payload does not have, keeps its content.
TEST_F(EngineTest, UpdateCopiesThePayloadAgainOverTheInstalledFiles) {
    // ASSERT, because the rest of the test means nothing without an installed folder.
    ASSERT_EQ(run(config(Action::install))->done(), QList<Engine::Outcome>{Engine::Outcome::success()});
    TestSupport::writeFile(installDir() + QStringLiteral("/VERSION"), "0.9.0\n");
    TestSupport::writeFile(installDir() + QStringLiteral("/deploy/docker/.env"), "ORVANTIC_SECRET_KEY=x\n");
    TestSupport::writeFile(payload() + QStringLiteral("/VERSION"), "2.0.0\n");

    const auto r = run(config(Action::update));
    EXPECT_EQ(r->done(), QList<Engine::Outcome>{Engine::Outcome::success()});
    EXPECT_EQ(r->seen().value(0), QStringLiteral("==> Copying the files: ") + installDir());
    EXPECT_TRUE(r->seen().contains(QStringLiteral("args: docker --yes")));
    EXPECT_EQ(TestSupport::readFile(installDir() + QStringLiteral("/VERSION")), "2.0.0\n");
    EXPECT_EQ(TestSupport::readFile(installDir() + QStringLiteral("/deploy/docker/.env")), "ORVANTIC_SECRET_KEY=x\n");
}

// A regular file stands where the parent folder should be, so creating the folder fails whatever
// rights the user has. Removing write permission would not stop a run as root.
TEST_F(EngineTest, FolderThatCannotBeCreatedFailsBeforeAnyScriptRuns) {
    const QString blocker = temp.filePath(QStringLiteral("a-file"));
    TestSupport::writeFile(blocker, "x");
    const QString dir = blocker + QStringLiteral("/orvantic");
    // The system's own text for the error code, so the expected message follows the platform's
    // wording.
    const QString reason = qt_error_string(ENOTDIR);
    // The same sentence appears twice per row: with the "ERROR: " or "HATA: " prefix as a reported
    // line, and without it as the failure's message.
    const struct {
        Lang lang;
        QStringList lines;
        Failure failure;
    } cases[] = {
        {Lang::en,
         {QStringLiteral("==> Copying the files: ") + dir,
          QStringLiteral("ERROR: Could not copy the files to ") + dir + QStringLiteral(": ") + reason},
         {QStringLiteral("Could not copy the files to ") + dir + QStringLiteral(": ") + reason,
          QStringLiteral("Pick a folder you can write to."), QString()}},
        {Lang::tr,
         {QStringLiteral("==> Dosyalar kopyalanıyor: ") + dir,
          QStringLiteral("HATA: Dosyalar ") + dir + QStringLiteral(" klasörüne kopyalanamadı: ") + reason},
         {QStringLiteral("Dosyalar ") + dir + QStringLiteral(" klasörüne kopyalanamadı: ") + reason,
          QStringLiteral("Yazma izni olan başka bir klasör seçin."), QString()}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lang.rawValue().toStdString());
        const auto r = run(config(Action::install, c.lang, dir));
        // Exactly two lines: a third one starting with "$ " would mean that the script had been
        // launched.
        EXPECT_EQ(r->seen(), c.lines);
        EXPECT_EQ(r->done(), QList<Engine::Outcome>{Engine::Outcome::failed(c.failure)});
    }
}

// Here the target folder is fine and the copying itself fails. The text of that error depends on
// the system, so the test checks only its known start, that something follows it, and that no
// white space surrounds it.
TEST_F(EngineTest, FailingCopyCommandReportsItsOutput) {
    QDir(payload()).removeRecursively(); // nothing to copy from
    const auto r = run(config(Action::install));
    // ASSERT guards the front() calls below, which need a non-empty list.
    ASSERT_EQ(r->done().size(), 1);
    const Failure f = r->done().front().failure;
    const QString prefix = QStringLiteral("Could not copy the files to ") + installDir() + QStringLiteral(": ");
    EXPECT_FALSE(r->done().front().isSuccess());
    EXPECT_TRUE(f.message.startsWith(prefix)) << f.message.toStdString();
    EXPECT_GT(f.message.size(), prefix.size());
    EXPECT_EQ(f.message, f.message.trimmed());
    EXPECT_EQ(f.fix, QStringLiteral("Pick a folder you can write to."));
    EXPECT_EQ(r->seen(), (QStringList{QStringLiteral("==> Copying the files: ") + installDir(),
                                      QStringLiteral("ERROR: ") + f.message}));
}

// Repair and uninstall run the script already in the folder, so a folder with only .env in it has
// nothing to run. The %1 in each row is filled in the loop with the full script path, giving
// "ERROR: <folder>/install.sh was not found."
TEST_F(EngineTest, MissingScriptWithoutCopyingFailsWithTheUpdateAdvice) {
    ASSERT_TRUE(QDir().mkpath(installDir()));
    TestSupport::writeFile(installDir() + QStringLiteral("/deploy/docker/.env"), "ORVANTIC_SECRET_KEY=x\n");
    const struct {
        Action action;
        Lang lang;
        QString script;
        QString line;
        Failure failure;
    } cases[] = {
        {Action::repair,
         Lang::en,
         QStringLiteral("/install.sh"),
         QStringLiteral("ERROR: %1 was not found."),
         {QStringLiteral("%1 was not found."),
          QStringLiteral("Choose Update instead of Repair; the files are copied again."), QString()}},
        {Action::uninstall,
         Lang::en,
         QStringLiteral("/uninstall.sh"),
         QStringLiteral("ERROR: %1 was not found."),
         {QStringLiteral("%1 was not found."),
          QStringLiteral("Choose Update instead of Repair; the files are copied again."), QString()}},
        {Action::repair,
         Lang::tr,
         QStringLiteral("/install.sh"),
         QStringLiteral("HATA: %1 bulunamadı."),
         {QStringLiteral("%1 bulunamadı."),
          QStringLiteral("Onar yerine Güncelle'yi seçin; dosyalar yeniden kopyalanır."), QString()}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script.toStdString());
        const QString script = installDir() + c.script;
        const auto r = run(config(c.action, c.lang));
        // A single line means that neither the copy notice nor a command line was reported before
        // the failure.
        EXPECT_EQ(r->seen(), QStringList{c.line.arg(script)});
        Failure expected = c.failure;
        expected.message = expected.message.arg(script);
        EXPECT_EQ(r->done(), QList<Engine::Outcome>{Engine::Outcome::failed(expected)});
        // The payload does have a VERSION file, so its absence here proves that no copy took
        // place.
        EXPECT_FALSE(QFileInfo::exists(installDir() + QStringLiteral("/VERSION"))) << "nothing is copied";
    }
}

// The install puts both scripts in place; the two later runs must then use the folder as it is.
TEST_F(EngineTest, RepairAndUninstallRunWhatIsInTheFolder) {
    ASSERT_EQ(run(config(Action::install))->done(), QList<Engine::Outcome>{Engine::Outcome::success()});
    // A marker the payload never contains: a copy would put 1.4.2 back, and the last check would
    // fail.
    TestSupport::writeFile(installDir() + QStringLiteral("/VERSION"), "installed\n");

    const auto repair = run(config(Action::repair));
    EXPECT_EQ(repair->done(), QList<Engine::Outcome>{Engine::Outcome::success()});
    EXPECT_TRUE(repair->seen().contains(QStringLiteral("args: docker --yes")));

    InstallConfig purge = config(Action::uninstall);
    // Not keeping the data is what adds --purge to the arguments expected below.
    purge.keepData = false;
    const auto uninstall = run(purge);
    EXPECT_EQ(uninstall->done(), QList<Engine::Outcome>{Engine::Outcome::success()});
    EXPECT_EQ(uninstall->seen().last(), QStringLiteral("uninstall: docker --yes --purge"));
    EXPECT_EQ(TestSupport::readFile(installDir() + QStringLiteral("/VERSION")), "installed\n") << "nothing copied";
}

// What the script prints takes precedence over the general status sentence. In the third row the
// "ERROR:" text becomes the message, the "Fix:" text the advice, and OV-1.3.0-L1191 is picked out
// of its line; the message stays in English although the run is Turkish. In the last row a fix
// with no error line before it is ignored.
TEST_F(EngineTest, NonZeroExitBecomesAFailureInTheRunsLanguage) {
    const struct {
        const char* name;
        QByteArray behaviour;
        Lang lang;
        Failure expected;
    } cases[] = {
        {"no failure in the log",
         "echo working\nexit 3\n",
         Lang::en,
         {QStringLiteral("The install script stopped with status 3."), QString(), QString()}},
        {"no failure in the log, Turkish",
         "exit 3\n",
         Lang::tr,
         {QStringLiteral("Kurulum betiği 3 koduyla durdu."), QString(), QString()}},
        {"the script's own failure",
         "echo 'ERROR: Docker Desktop is not running.'\necho 'Fix: start Docker Desktop'\necho 'see OV-1.3.0-L1191'\n"
         "exit 2\n",
         Lang::tr,
         {QStringLiteral("Docker Desktop is not running."), QStringLiteral("start Docker Desktop"),
          QStringLiteral("OV-1.3.0-L1191")}},
        {"fix without an error line",
         "echo 'Fix: something'\nexit 9\n",
         Lang::en,
         {QStringLiteral("The install script stopped with status 9."), QString(), QString()}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Must come before run(): the install copies the new behaviour.sh over the one the
        // previous row left in the folder.
        setBehaviour(c.behaviour);
        const auto r = run(config(Action::install, c.lang));
        EXPECT_EQ(r->done(), QList<Engine::Outcome>{Engine::Outcome::failed(c.expected)});
    }
}

// Status 0 is a success even with an explanation at hand. For another status the explanation is
// used as it is, but an empty message is filled in: status 4 without a message gives "The install
// script stopped with status 4." in the run's language, while fix and reference are kept. Status
// 130 gets the same ordinary sentence.
TEST(EngineOutcome, ExitStatusAndExplainedFailure) {
    const Failure full{QStringLiteral("port busy"), QStringLiteral("free it"), QStringLiteral("OV-1-L2")};
    const Failure noMessage{QString(), QStringLiteral("free it"), QStringLiteral("OV-1-L2")};
    const struct {
        int status;
        std::optional<Failure> explained;
        Lang lang;
        Engine::Outcome expected;
    } cases[] = {
        {0, std::nullopt, Lang::en, Engine::Outcome::success()},
        {0, full, Lang::en, Engine::Outcome::success()},
        {1, full, Lang::en, Engine::Outcome::failed(full)},
        {4, noMessage, Lang::en,
         Engine::Outcome::failed({QStringLiteral("The install script stopped with status 4."),
                                  QStringLiteral("free it"), QStringLiteral("OV-1-L2")})},
        {4, noMessage, Lang::tr,
         Engine::Outcome::failed({QStringLiteral("Kurulum betiği 4 koduyla durdu."), QStringLiteral("free it"),
                                  QStringLiteral("OV-1-L2")})},
        {130, std::nullopt, Lang::en,
         Engine::Outcome::failed({QStringLiteral("The install script stopped with status 130."), {}, {}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "status " << c.status << ", " << c.lang.rawValue().toStdString()
                                        << (c.explained ? ", explained" : ""));
        EXPECT_EQ(Engine::exitOutcome(c.status, c.explained, c.lang), c.expected) << c.status;
    }
}

TEST_F(EngineTest, CancelInterruptsOnlyARunningScript) {
    // The sleep keeps the script alive until the cancel; the echo before it tells the test that
    // the copy is over and the script is running.
    setBehaviour("echo waiting\nsleep 30\n");
    auto engine = std::make_shared<Engine>(config(Action::install), payload(), logDir(), Timeouts());
    const auto r = startRecording(*engine);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return r->seen().contains(QStringLiteral("waiting")); }));
    // No outcome yet, so the one that follows is the result of the cancel and not of a script that
    // ended by itself.
    EXPECT_TRUE(r->done().isEmpty());
    engine->cancel();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !r->done().isEmpty(); }));
    engine->cancel(); // after the end: nothing happens
    EXPECT_EQ(r->done(), QList<Engine::Outcome>{Engine::Outcome::failed(
                             {QStringLiteral("The install script stopped with status 130."), {}, {}})});
}

// The message depends on whether files were copied: a cancel before start() leaves the folder
// without them, while one during the copy lets the files stay and names the folder. In each row
// the script must not run.
TEST_F(EngineTest, CancelBeforeTheScriptStartsIsRememberedAndNoScriptRuns) {
    const QString copiedNote =
        QStringLiteral("The run was cancelled before the install script started; the files copied to %1 stay there.");
    const QString earlyNote = QStringLiteral("The run was cancelled before the install script started.");
    const struct {
        const char* name;
        Action action;
        bool duringCopy; // cancelled while the files are copied, else before start()
        QString message;
    } cases[] = {
        {"install, before start", Action::install, false, earlyNote},
        {"install, during the copy", Action::install, true, copiedNote.arg(installDir())},
        {"update, during the copy", Action::update, true, copiedNote.arg(installDir())},
        {"repair, before start", Action::repair, false, earlyNote},
    };
    // A lambda, so that a failed ASSERT leaves only this row and the loop goes on with the next.
    // Its parameter is auto because the row type has no name.
    const auto check = [&](const auto& c) {
        // Files left by the previous row would falsify the check for VERSION at the end.
        QDir(installDir()).removeRecursively();
        // Repair copies nothing, so without this script the run would fail for the missing file
        // and not for the cancel.
        if (c.action == Action::repair) {
            QDir().mkpath(installDir());
            QFile::copy(payload() + QStringLiteral("/install.sh"), installDir() + QStringLiteral("/install.sh"));
        }
        auto engine = std::make_shared<Engine>(config(c.action), payload(), logDir(), Timeouts());
        if (!c.duringCopy)
            engine->cancel();
        auto r = std::make_shared<RunRecord>();
        engine->start(
            [r, engine, &c](const QString& line) {
                // The copy runs right after this line, on this thread: a cancel now arrives as it copies.
                if (c.duringCopy && line.startsWith(QStringLiteral("==> Copying the files: ")))
                    engine->cancel();
                // Locked only after the cancel: a std::mutex must not be locked twice by one
                // thread, which would happen if cancel() reported a line from here.
                const std::lock_guard<std::mutex> lock(r->mutex);
                r->lines << line;
            },
            [r](const Engine::Outcome& outcome) {
                const std::lock_guard<std::mutex> lock(r->mutex);
                r->outcomes << outcome;
            });
        ASSERT_TRUE(TestSupport::waitUntil([&] { return !r->done().isEmpty(); }));
        ASSERT_EQ(r->done().size(), 1);
        const Engine::Outcome outcome = r->done().first();
        EXPECT_FALSE(outcome.isSuccess());
        EXPECT_EQ(outcome.failure.message, c.message);
        EXPECT_FALSE(outcome.failure.fix.isEmpty());
        EXPECT_TRUE(r->seen().contains(QStringLiteral("ERROR: ") + c.message)) << r->seen().join('\n').toStdString();
        // The reason has to be in the log file as well, not just in the callback's lines.
        EXPECT_TRUE(TestSupport::readFile(engine->runner().logURL()).contains(c.message.toUtf8()));
        // This is the first line install.sh prints, so its absence shows that the script did not
        // start.
        EXPECT_FALSE(r->seen().contains(QStringLiteral("==> [1] Checks"))) << r->seen().join('\n').toStdString();
        // VERSION can come only from the payload, so it must exist in just those rows where the
        // copy had begun.
        EXPECT_EQ(QFileInfo::exists(installDir() + QStringLiteral("/VERSION")), c.duringCopy);
        engine->cancel(); // after the end: nothing happens
        EXPECT_EQ(r->done().size(), 1);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        check(c);
    }
}

// A copy that an interrupt ends (the process is being stopped as a whole: Shell's interrupt descriptor is readable)
// ends the run as a cancel does, not as a copy that failed: no script runs, and what was copied stays.
TEST_F(EngineTest, AnInterruptedCopyEndsTheRunAsCancelled) {
    int fds[2] = {-1, -1};
    ASSERT_EQ(::pipe(fds), 0);
    // One unread byte makes the read end readable before the run starts, so the copy finds the
    // interrupt already pending.
    ASSERT_EQ(::write(fds[1], "x", 1), 1);
    Shell::setInterruptDescriptor(fds[0]);
    auto engine = std::make_shared<Engine>(config(Action::install), payload(), logDir(), Timeouts());
    const auto r = startRecording(*engine);
    // Unset before the pipe is closed, so that Shell does not keep a number the system may give to
    // another file. Doing it before the wait relies on the copy being over once start() has
    // returned.
    Shell::setInterruptDescriptor(-1);
    ::close(fds[0]);
    ::close(fds[1]);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !r->done().isEmpty(); }));
    ASSERT_EQ(r->done().size(), 1);
    EXPECT_EQ(r->done().first().failure.message,
              QStringLiteral("The run was cancelled before the install script started; the files copied to %1 stay "
                             "there.")
                  .arg(installDir()));
    // An interrupted copy and a failed one are kept apart: this flag must stay false although the
    // run did not succeed.
    EXPECT_FALSE(engine->copyFailed()) << "not a problem of the folder";
    EXPECT_FALSE(r->seen().contains(QStringLiteral("==> [1] Checks"))) << r->seen().join('\n').toStdString();
}

TEST(EnginePayload, BundledPayloadNeedsInstallScript) {
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    // Builds a path and creates nothing, so "missing" below really does not exist.
    const auto dir = [&](const char* name) { return temp.filePath(QString::fromUtf8(name)); };
    TestSupport::writeFile(dir("good/payload/install.sh"), "#!/bin/bash\n");
    TestSupport::writeFile(dir("versionOnly/payload/VERSION"), "1.0.0\n");
    // A folder with the script's name: the lookup must ask for a file, not just for something at
    // that path.
    QDir().mkpath(dir("folderNamedScript/payload/install.sh"));
    QDir().mkpath(dir("empty"));
    // Only "good" gives a value, its payload subfolder. A VERSION file alone is not enough, and a
    // resources folder that does not exist gives no value instead of an error.
    const struct {
        QString resources;
        std::optional<QString> expected;
    } cases[] = {
        {dir("good"), dir("good/payload")},       {dir("versionOnly"), std::nullopt},
        {dir("folderNamedScript"), std::nullopt}, {dir("empty"), std::nullopt},
        {dir("missing"), std::nullopt},           {QString(), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.resources.toStdString());
        EXPECT_EQ(Engine::bundledPayload(c.resources), c.expected) << c.resources.toStdString();
    }
}

// White space goes from both ends, including the carriage return: "  2.0.0-rc.1 \r\n\n" gives
// "2.0.0-rc.1". A byte that is not valid UTF-8 becomes the replacement character U+FFFD, and an
// empty file gives the same empty result as an absent one.
TEST(EnginePayload, BundledVersionIsTheTrimmedVersionFile) {
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const struct {
        std::optional<QByteArray> content; // absent: no VERSION file
        QString expected;
    } cases[] = {
        {QByteArray("1.4.2\n"), QStringLiteral("1.4.2")},
        {QByteArray("  2.0.0-rc.1 \r\n\n"), QStringLiteral("2.0.0-rc.1")},
        {QByteArray(""), QString()},
        {QByteArray("1.\xff\n"), QStringLiteral("1.") + QChar(0xFFFD)},
        {std::nullopt, QString()},
    };
    int i = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected.toStdString());
        // A folder of its own for each row, so the row without a file cannot pick up the VERSION
        // of an earlier one.
        const QString payload = temp.filePath(QString::number(i++));
        QDir().mkpath(payload);
        if (c.content)
            TestSupport::writeFile(payload + QStringLiteral("/VERSION"), *c.content);
        EXPECT_EQ(Engine::bundledVersion(payload), c.expected) << i;
    }
    // Accepting no payload lets the result of bundledPayload() be passed straight on, as the next
    // test does.
    EXPECT_EQ(Engine::bundledVersion(std::nullopt), QString());
}

// Uses the payload of the real build: its parent is taken as the resources folder, and the lookup
// must lead back to the same path. The version only has to be non-empty, so a new release number
// does not break the test.
TEST(EnginePayload, TheBuiltApplicationCarriesAPayload) {
    const QString resources = QFileInfo(TestSupport::builtPayloadDir()).absolutePath();
    EXPECT_EQ(Engine::bundledPayload(resources), TestSupport::builtPayloadDir());
    EXPECT_FALSE(Engine::bundledVersion(Engine::bundledPayload(resources)).isEmpty());
}
