/*
 * Checks the small utilities against tables of inputs and expected results, and the file, folder
 * and pipe helpers against the real system. The table tests loop over their rows with a trace
 * naming the row, so one failing row neither stops nor hides the others. Folder and file tests
 * work inside a temporary directory owned by their fixture. They also change the umask, which
 * belongs to the whole process, so the fixtures save it before a test and put it back afterwards.
 * The pipe tests use raw descriptors and need their closes and the thread's join in the order
 * written.
 */
#include "TestSupport.h"
#include "Util/AtomicFile.h"
#include "Util/Descriptor.h"
#include "Util/Folders.h"
#include "Util/Integer.h"
#include "Util/JsonWriter.h"
#include "Util/Paths.h"
#include "Util/Text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <limits>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Failure messages go through a standard stream, which has no operator for QString.
std::string s(const QString& text) {
    return text.toStdString();
}

// Slashes are dropped only from the end of the folder: "/Users/ada//" loses both, while the name
// "/x" keeps its own and gives "/a//x". An empty folder adds no slash, so a relative name stays
// relative instead of moving to the root.
TEST(Paths, JoinPutsOneSlashBetween) {
    const struct {
        QString folder, name, expected;
    } cases[] = {
        {"/Users/ada", "orvantic", "/Users/ada/orvantic"},
        {"/Users/ada/", "orvantic", "/Users/ada/orvantic"},
        {"/Users/ada//", "deploy/docker/.env", "/Users/ada/deploy/docker/.env"},
        {"/", "install.sh", "/install.sh"},
        {"//", "install.sh", "/install.sh"},
        {"relative/", "x", "relative/x"},
        {"", "x", "x"},
        {"/a", "", "/a/"},
        {"/a", "/x", "/a//x"}, // a name is always put inside, never taken as a path of its own
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.folder + QStringLiteral(" + ") + c.name).toStdString());
        EXPECT_EQ(Paths::join(c.folder, c.name), c.expected) << s(c.folder) << " + " << s(c.name);
    }
}

// Trailing slashes go before the parent is taken, so "/a/b//" has the parent "/a" and not "/a/b".
// The root is its own parent, and a single relative name has an empty one; code that climbs
// parents must stop at both.
TEST(Paths, ParentAndTrailingSlashes) {
    const struct {
        QString path, parent, trimmed;
    } cases[] = {
        {"/a/b", "/a", "/a/b"}, {"/a/b//", "/a", "/a/b"}, {"/a", "/", "/a"}, {"/", "/", "/"},
        {"//", "/", "/"},       {"a/b", "a", "a/b"},      {"a", "", "a"},    {"", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(Paths::parent(c.path), c.parent) << s(c.path);
        EXPECT_EQ(Paths::withoutTrailingSlashes(c.path), c.trimmed) << s(c.path);
    }
}

TEST(Text, TrimSpacesKeepsLineBreaks) {
    const struct {
        QString text, expected;
    } cases[] = {
        {" \t a  b \t ", "a  b"},
        {QStringLiteral(u"\u00A0\u2003x\u202F"), "x"}, // no-break, em and narrow no-break spaces
        {"\r\n x \r", "\r\n x \r"},
        {" \t ", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(Text::trimSpaces(c.text).toString(), c.expected) << s(c.text);
    }
}

// Runs of breaks give one separator and breaks at either end give none: the blank line between
// "first" and "second" leaves no empty piece. The Unicode line, paragraph and next-line characters
// count as breaks too.
TEST(Text, OneLineJoinsLinesWithSemicolons) {
    const struct {
        QString text, expected;
    } cases[] = {
        {"no break", "no break"},
        {"cp: a\ncp: b\n", "cp: a; cp: b"},
        {"\r\nfirst\r\n\r\nsecond\rthird\n", "first; second; third"},
        {QStringLiteral(u"a\u2028b\u2029c\u0085d"), "a; b; c; d"},
        {"\n\n", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(Text::oneLine(c.text), c.expected) << s(c.text);
    }
}

// Both bounds are inclusive, and a refused text gives nullopt rather than a clamped number. The
// last rows sit at the edges of 64 bits: the smallest value must parse although its digits without
// the sign exceed the largest, and one past the largest must be refused, not wrapped.
TEST(Integer, ParsesSignedDigitsWithinBounds) {
    constexpr qint64 lo = std::numeric_limits<qint64>::min(), hi = std::numeric_limits<qint64>::max();
    const struct {
        QString text;
        qint64 min, max;
        std::optional<qint64> expected;
    } cases[] = {
        {"8470", 0, 65535, 8470},
        {"+7", 0, 10, 7},
        {"-3", -5, 5, -3},
        {"007", 0, 10, 7},
        {"65536", 0, 65535, std::nullopt},
        {"-1", 0, 10, std::nullopt},
        {"", lo, hi, std::nullopt},
        {"+", lo, hi, std::nullopt},
        {"-", lo, hi, std::nullopt},
        {"+-1", lo, hi, std::nullopt},
        {" 1", lo, hi, std::nullopt},
        {"1 ", lo, hi, std::nullopt},
        {"1e3", lo, hi, std::nullopt},
        {"1,000", lo, hi, std::nullopt},
        {"0x10", lo, hi, std::nullopt},
        {QStringLiteral(u"\u0663"), lo, hi, std::nullopt}, // a digit, but not an ASCII one
        {"9223372036854775807", lo, hi, hi},
        {"-9223372036854775808", lo, hi, lo},
        {"9223372036854775808", lo, hi, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(Integer::parse(c.text, c.min, c.max), c.expected) << s(c.text);
    }
    EXPECT_EQ(Integer::parseInt(QStringLiteral("2147483647")), std::numeric_limits<int>::max());
    EXPECT_EQ(Integer::parseInt(QStringLiteral("2147483648")), std::nullopt);
}

// Control characters without a short escape become four lower-case hex digits, while 0x7F passes
// through as it is. A proper surrogate pair stays whole, but a lone half, which has no valid UTF-8
// form, becomes U+FFFD.
TEST(JsonWriter, QuoteEscapesWhatJsonNeeds) {
    const struct {
        QString text, expected;
    } cases[] = {
        {"plain/ü", "\"plain/ü\""},
        {"a\"b\\c", "\"a\\\"b\\\\c\""},
        {"\n\r\t\b\f", "\"\\n\\r\\t\\b\\f\""},
        {QString(QChar(0x01)) + QChar(0x1F) + QChar(0x7F), QStringLiteral("\"\\u0001\\u001f\u007F\"")},
        {QStringLiteral(u"😀"), QStringLiteral(u"\"😀\"")},
        {QString(QChar(0xD800)) + "x" + QChar(0xDC00), QStringLiteral(u"\"\uFFFDx\uFFFD\"")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(JsonWriter::quote(c.text), c.expected) << s(c.text);
    }
}

TEST(JsonWriter, ObjectKeepsTheOrderGivenInBothLayouts) {
    const QList<JsonWriter::Member> members = {
        {"zeta", QStringLiteral("a \"b\"")}, {"alpha", 8470}, {"mid", true}, {"none", QJsonValue::Null}};
    // Order can only be checked on the text, since QJsonObject does not keep the order of
    // insertion. The indented layout ends with a line break and the compact one does not.
    EXPECT_EQ(JsonWriter::object(members, JsonWriter::Layout::compact),
              QStringLiteral(R"({"zeta":"a \"b\"","alpha":8470,"mid":true,"none":null})"));
    EXPECT_EQ(
        JsonWriter::object(members, JsonWriter::Layout::indented),
        QStringLiteral("{\n  \"zeta\": \"a \\\"b\\\"\",\n  \"alpha\": 8470,\n  \"mid\": true,\n  \"none\": null\n}\n"));
    EXPECT_EQ(JsonWriter::object({}, JsonWriter::Layout::compact), QStringLiteral("{}"));

    // What it writes reads back as the same object.
    QJsonObject expected;
    for (const auto& [key, value] : members)
        expected.insert(key, value);
    for (const auto layout : {JsonWriter::Layout::compact, JsonWriter::Layout::indented}) {
        SCOPED_TRACE(layout == JsonWriter::Layout::compact ? "compact" : "indented");
        EXPECT_EQ(QJsonDocument::fromJson(JsonWriter::object(members, layout).toUtf8()).object(), expected);
    }
}

// Gives a test an empty temporary directory and a umask it may change freely. TearDown runs even
// when a fatal assertion ends the test early, so the changed umask does not leak into later tests.
class FolderMaking : public testing::Test {
protected:
    // Setting the umask is also the way to read it: the call returns the previous one.
    void SetUp() override { saved_ = ::umask(0); }
    void TearDown() override { ::umask(saved_); }
    // Masks off the file type and keeps the permission, set-id and sticky bits. A path that cannot
    // be examined gives -1, which equals no mode, so a missing folder fails the comparison.
    static int mode(const QString& path) {
        struct stat st {};
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
    }
    QTemporaryDir tmp_;
    mode_t saved_ = 0;
};

// With lessUmask, 0777 under 022 gives 0755. With exact, 0700 must survive the umask 0277, under
// which a plain mkdir would leave 0500, a folder its ordinary owner could not create the next
// level in.
TEST_F(FolderMaking, MakesParentsWithTheModeByTheRule) {
    const struct {
        mode_t umask;
        mode_t mode;
        Folders::ModeRule rule;
        int expected;
    } cases[] = {
        {022, 0777, Folders::ModeRule::lessUmask, 0755},
        {0277, 0700, Folders::ModeRule::exact, 0700},
        {0, 0750, Folders::ModeRule::lessUmask, 0750},
    };
    int i = 0;
    // A fatal assertion returns from the function it stands in, so inside this lambda it ends one
    // case and the loop goes on to the next.
    const auto check = [&](const auto& c) {
        ::umask(c.umask);
        // A new number for each case keeps a folder made under one umask from being met again
        // under another.
        const QString top = tmp_.filePath(QString::number(i++));
        const QString deep = top + QStringLiteral("/b/c/");
        ASSERT_EQ(Folders::makeWithParents(deep, c.mode, c.rule), 0);
        // The topmost new folder is checked as well as the deepest, since the mode applies to
        // created parents too.
        EXPECT_EQ(mode(top), c.expected);
        EXPECT_EQ(mode(deep), c.expected);
        ASSERT_EQ(Folders::makeWithParents(deep, c.mode, c.rule), 0); // there already: fine, unchanged
        EXPECT_EQ(mode(deep), c.expected);
    };
    for (const auto& c : cases) {
        // std::oct stays in force for the rest of the message, so the first case reads "umask 22,
        // mode 777".
        SCOPED_TRACE(testing::Message() << "umask " << std::oct << c.umask << ", mode " << c.mode);
        check(c);
    }
}

TEST_F(FolderMaking, LeavesExistingFoldersAndRefusesFiles) {
    ::umask(022);
    const QString existing = tmp_.filePath(QStringLiteral("open"));
    ASSERT_EQ(::mkdir(QFile::encodeName(existing).constData(), 0755), 0);
    // The exact mode belongs to folders this call creates; the parent that was already there must
    // keep 0755.
    ASSERT_EQ(Folders::makeWithParents(existing + QStringLiteral("/private"), 0700, Folders::ModeRule::exact), 0);
    EXPECT_EQ(mode(existing), 0755);
    EXPECT_EQ(mode(existing + QStringLiteral("/private")), 0700);

    const QString file = tmp_.filePath(QStringLiteral("file"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    // The result is an errno value, 0 for success. A file in the way answers ENOTDIR both as the
    // target itself and as a parent of it.
    EXPECT_EQ(Folders::makeWithParents(file, 0777), ENOTDIR);
    EXPECT_EQ(Folders::makeWithParents(file + QStringLiteral("/below"), 0777), ENOTDIR);
}

class AtomicWriting : public testing::Test {
protected:
    void SetUp() override { saved_ = ::umask(022); }
    void TearDown() override { ::umask(saved_); }
    QTemporaryDir tmp_;
    mode_t saved_ = 0;
};

// The old file's mode must not carry over: 0644 becomes 0600 when 0600 is asked for. The umask
// must not take bits away either: 0755 under 077 would otherwise end as 0700.
TEST_F(AtomicWriting, GivesExactlyThePermissionsWhateverTheUmaskOrTheOldFile) {
    const struct {
        const char* name;
        mode_t umask;
        int oldMode; // 0: no file there before
        QFileDevice::Permissions permissions;
        int expected;
    } cases[] = {
        {"new private file", 022, 0, QFileDevice::ReadOwner | QFileDevice::WriteOwner, 0600},
        {"readable file made private", 022, 0644, QFileDevice::ReadOwner | QFileDevice::WriteOwner, 0600},
        {"private file under a write-protecting umask", 0277, 0600, QFileDevice::ReadOwner | QFileDevice::WriteOwner,
         0600},
        {"runnable file under a strict umask", 077, 0,
         QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup |
             QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther,
         0755},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString dir = tmp_.filePath(QString::fromLatin1(c.name));
        const QString path = dir + QStringLiteral("/file");
        // Made while the umask is still 022. Under the 0277 of one case the folder would come out
        // without write permission for its owner, so the case's umask is set just around the
        // write.
        QDir().mkpath(dir);
        if (c.oldMode != 0)
            TestSupport::writeFile(path, "old contents, longer than the new ones", c.oldMode);

        ::umask(c.umask);
        const QString error = AtomicFile::write(path, "new", c.permissions);
        ::umask(022);

        EXPECT_EQ(error, QString());
        // The old contents are longer than the new, so writing over them without truncating would
        // leave a tail that shows here.
        EXPECT_EQ(TestSupport::readFile(path), "new");
        EXPECT_EQ(TestSupport::fileMode(path), c.expected);
        // Hidden entries are listed too, so a leftover whose name starts with a dot is also
        // caught.
        EXPECT_EQ(QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{QStringLiteral("file")})
            << "no temporary file left";
    }
}

TEST_F(AtomicWriting, AnswersWhatWentWrongAndLeavesThePathAlone) {
    const QString folder = tmp_.filePath(QStringLiteral("folder"));
    const QString plainFile = tmp_.filePath(QStringLiteral("plain"));
    QDir().mkpath(folder + QStringLiteral("/inside"));
    TestSupport::writeFile(plainFile, "x");
    const QString paths[] = {
        folder,                                        // a folder is not replaced
        tmp_.filePath(QStringLiteral("missing/file")), // no folder to put it in
        plainFile + QStringLiteral("/file"),           // a file where the folder should be
    };
    for (const QString& path : paths) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_FALSE(AtomicFile::write(path, "new", QFileDevice::ReadOwner | QFileDevice::WriteOwner).isEmpty())
            << s(path);
        EXPECT_FALSE(QFileInfo(path).isFile()) << s(path);
    }
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("/inside")).isDir());
    EXPECT_EQ(TestSupport::readFile(plainFile), "x");
    // The absence of "missing" shows that a failed write does not create the parent folder. The
    // extra parentheses keep the macro from splitting its arguments at the comma inside the
    // braces.
    EXPECT_EQ(QDir(tmp_.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{QStringLiteral("folder"), QStringLiteral("plain")}));
}

TEST(Descriptor, WritesEverythingThroughAFullNonBlockingPipe) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    // With the writing end non-blocking, a full pipe makes write fail with EAGAIN instead of
    // waiting, so writeAll has to wait for room itself and continue after partial writes.
    ASSERT_EQ(::fcntl(fds[1], F_SETFL, ::fcntl(fds[1], F_GETFL) | O_NONBLOCK), 0);
    QByteArray data(4 << 20, '\0'); // far more than a pipe holds
    // The bytes run through 256 different values before repeating, so data resumed at a wrong
    // offset is likely to show.
    for (qsizetype i = 0; i < data.size(); ++i)
        data[i] = char(i * 7);
    QByteArray received;
    // The reader must run alongside the writer: 4 MiB cannot fit in the pipe, so writing first and
    // reading later would never finish.
    std::thread reader([&] {
        char chunk[65536];
        ssize_t n;
        while ((n = ::read(fds[0], chunk, sizeof chunk)) > 0)
            received.append(chunk, n);
    });
    // A non-fatal check on purpose of order: returning here with the thread still joinable would
    // end the whole program.
    EXPECT_TRUE(Descriptor::writeAll(fds[1], data));
    ::close(fds[1]);
    // The reader's loop ends when read returns 0, which happens only once the writing end is
    // closed, so the close has to come before this join. After it, the received bytes can be
    // compared without a race.
    reader.join();
    ::close(fds[0]);
    EXPECT_EQ(received, data);
}

TEST(Descriptor, FailsWhenNobodyReads) {
    // Writing to a pipe with no reader raises SIGPIPE, which by default kills the process.
    // Ignored, it lets write fail with EPIPE, which writeAll can report as false.
    const auto saved = std::signal(SIGPIPE, SIG_IGN);
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    ::close(fds[0]);
    EXPECT_FALSE(Descriptor::writeAll(fds[1], QByteArrayView("lost")));
    ::close(fds[1]);
    EXPECT_TRUE(Descriptor::writeAll(-1, QByteArrayView())); // nothing to write: nothing can fail
    EXPECT_FALSE(Descriptor::writeAll(-1, QByteArrayView("x")));
    // Fails only for a signal number or handler that is no such thing; saved is what the same call handed back.
    (void)std::signal(SIGPIPE, saved);
}

} // namespace
