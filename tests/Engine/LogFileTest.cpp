// A run's log is a new owner-only file: a name that is taken gets a suffix (nothing there is opened, emptied or
// followed), and a log folder that cannot hold it gives way to the user's own folder under the temporary folder.
#include "Engine/LogFile.h"

#include "Platform/Platform.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const QDateTime when(QDate(2024, 1, 2), QTime(3, 4, 5));

// TMPDIR pointed elsewhere for one test.
class TempDirOverride {
public:
    explicit TempDirOverride(const QString& dir)
        : saved_(qgetenv("TMPDIR")), had_(qEnvironmentVariableIsSet("TMPDIR")) {
        qputenv("TMPDIR", QFile::encodeName(dir));
    }
    ~TempDirOverride() {
        if (had_)
            qputenv("TMPDIR", saved_);
        else
            qunsetenv("TMPDIR");
    }

private:
    QByteArray saved_;
    bool had_;
};

} // namespace

TEST(LogFile, TakenNamesGetASuffixAndAreLeftAlone) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString dir = tmp.filePath(QStringLiteral("a/logs"));
    const QString stem = dir + QStringLiteral("/install-20240102-030405");
    const QString outside = tmp.filePath(QStringLiteral("outside"));

    const auto first = LogFile::create(dir, when);
    ASSERT_TRUE(first.ok());
    EXPECT_EQ(first.path, stem + QStringLiteral(".log"));
    ::write(first.fd, "first run\n", 10);
    ::close(first.fd);
    // The next name is a link to a file elsewhere: taken, and never followed.
    ASSERT_TRUE(QFile::link(outside, stem + QStringLiteral("-2.log")));

    const auto second = LogFile::create(dir, when);
    ASSERT_TRUE(second.ok());
    ::close(second.fd);
    EXPECT_EQ(second.path, stem + QStringLiteral("-3.log"));
    EXPECT_EQ(TestSupport::readFile(first.path), "first run\n");
    EXPECT_FALSE(QFileInfo::exists(outside));
    for (const QString& log : {first.path, second.path}) {
        SCOPED_TRACE(log.toStdString());
        EXPECT_EQ(TestSupport::fileMode(log), 0600) << log.toStdString();
    }
    EXPECT_EQ(TestSupport::fileMode(dir), 0700);
}

TEST(LogFile, FallsBackToAPrivateFolderUnderTheTemporaryFolder) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString plainFile = tmp.filePath(QStringLiteral("plain-file"));
    TestSupport::writeFile(plainFile, "not a folder\n");
    const QString usableTemp = tmp.filePath(QStringLiteral("tmp"));
    QDir().mkpath(usableTemp);
    const QString othersTemp = tmp.filePath(QStringLiteral("others-tmp"));
    QDir().mkpath(othersTemp);

    const struct {
        const char* name;
        QString temp;      // TMPDIR
        bool openToOthers; // the fallback folder is there already, readable by everyone
        bool ok;
    } cases[] = {
        {"TemporaryFolderUsable", usableTemp, false, true},
        {"FallbackOpenToOthers", othersTemp, true, false},
        {"TemporaryFolderIsAFile", plainFile, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TempDirOverride temp(c.temp);
        const QString fallback = Platform::fallbackLogDir();
        EXPECT_TRUE(fallback.startsWith(c.temp + QLatin1Char('/')));
        if (c.openToOthers) {
            QDir().mkpath(fallback);
            QFile::setPermissions(fallback, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther |
                                                QFile::ExeOther);
        }
        const auto made = LogFile::create(plainFile + QStringLiteral("/logs"), when);
        EXPECT_EQ(made.ok(), c.ok);
        if (!made.ok())
            continue;
        ::close(made.fd);
        EXPECT_EQ(made.path, fallback + QStringLiteral("/install-20240102-030405.log"));
        EXPECT_EQ(TestSupport::fileMode(fallback), 0700);
        EXPECT_EQ(TestSupport::fileMode(made.path), 0600);
    }
}

// The log folder itself is held to the fallback's rule: one that others may use, or a link, is passed over and left
// as it was.
TEST(LogFile, LogFolderOpenToOthersOrALinkFallsBack) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString usableTemp = tmp.filePath(QStringLiteral("tmp"));
    QDir().mkpath(usableTemp);
    const QString open = tmp.filePath(QStringLiteral("open-logs"));
    QDir().mkpath(open);
    ASSERT_EQ(::chmod(QFile::encodeName(open).constData(), 0777), 0);
    const QString real = tmp.filePath(QStringLiteral("real-logs"));
    QDir().mkpath(real);
    ASSERT_EQ(::chmod(QFile::encodeName(real).constData(), 0700), 0);
    const QString link = tmp.filePath(QStringLiteral("linked-logs"));
    ASSERT_TRUE(QFile::link(real, link));

    const TempDirOverride temp(usableTemp);
    const auto check = [&](const QString& dir) {
        const auto made = LogFile::create(dir, when);
        ASSERT_TRUE(made.ok()) << dir.toStdString();
        ::close(made.fd);
        EXPECT_EQ(made.path, Platform::fallbackLogDir() + QStringLiteral("/install-20240102-030405.log"));
        QFile::remove(made.path);
    };
    for (const QString& dir : {open, link}) {
        SCOPED_TRACE(dir.toStdString());
        check(dir);
    }
    EXPECT_EQ(TestSupport::fileMode(open), 0777);
    EXPECT_TRUE(QDir(open).isEmpty());
    EXPECT_TRUE(QDir(real).isEmpty());
}
