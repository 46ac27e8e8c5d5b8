// The screenshot mode, end to end with the built program, and what the shots show through the views' state.
#include "Screenshots.h"

#include "AppTestSupport.h"
#include "Views/Disclosure.h"
#include "Views/FinishPage.h"
#include "Views/LogView.h"
#include "Views/MaintenancePage.h"
#include "Views/ProgressPage.h"
#include "Views/WizardView.h"
#include "WizardWindow.h"

#include <QCryptographicHash>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QProcess>
#include <QRadioButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// The defaults stand for a run that gave no result: status -1 and no lines, so a test that expects
// status 0 fails on them.
struct Result {
    int status = -1;
    QStringList lines;
};

// An empty environment, which is also the default argument, means the test's own environment. The
// call blocks until the program has ended, so callers can read the written files as soon as it
// returns.
Result render(const QString& dir, const QString& lang, const QProcessEnvironment& env = {}) {
    QProcess p;
    QProcessEnvironment e = env.isEmpty() ? QProcessEnvironment::systemEnvironment() : env;
    p.setProcessEnvironment(e);
    p.start(TestSupport::installerBinary(), {QStringLiteral("--screenshots"), dir, QStringLiteral("--lang"), lang});
    // A program that does not start, or runs longer than 60 seconds, yields the default Result; a
    // process still running is killed when p is destroyed.
    if (!p.waitForFinished(60000))
        return {};
    // SkipEmptyParts drops the empty piece behind the last newline: "a\nb\n" gives two lines, not
    // three.
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)};
}

// The order is that of shotNames(), and callers compare printed paths against it position by
// position. For "en" the shot "01-welcome" becomes "en-01-welcome.png".
QStringList expectedFiles(const QString& lang) {
    QStringList files;
    for (const QString& shot : Screenshots::shotNames())
        files << lang + QLatin1Char('-') + shot + QStringLiteral(".png");
    return files;
}

} // namespace

TEST(ScreenshotsRun, WritesThirteenShotsPerLanguageIntoANewFolderWithoutADisplay) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A platform set for the test run itself would hide whether the program picks one that needs
    // no display, so the variable is taken out.
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":999")); // a display that is not there is never used
    const auto check = [&](const QString& lang) {
        // Neither a nor b exists at the first language, so the program has to create the whole
        // path; at the second only the last folder is new.
        const QString dir = tmp.filePath(QStringLiteral("a/b/") + lang);
        const Result result = render(dir, lang, env);
        EXPECT_EQ(result.status, 0);
        const QStringList files = expectedFiles(lang);
        // A failed ASSERT leaves just this lambda, so the other language is still checked. It
        // stands before first() and last(), which need a list that is not empty.
        ASSERT_EQ(files.size(), 13);
        EXPECT_EQ(files.first(), lang + QStringLiteral("-01-welcome.png"));
        EXPECT_EQ(files.last(), lang + QStringLiteral("-10b-uninstall.png"));
        QStringList printed;
        for (const QString& f : files)
            printed << QDir(dir).absoluteFilePath(f);
        // Comparing whole lists catches a missing line, an extra one and a wrong order, and
        // requires absolute paths.
        EXPECT_EQ(result.lines, printed);
        for (const QString& f : printed) {
            const QImage image(f);
            // A null image means that the file is missing or cannot be decoded.
            ASSERT_FALSE(image.isNull()) << f.toStdString();
            EXPECT_EQ(image.size(), QSize(WizardView::width, WizardView::height)) << f.toStdString();
        }
    };
    for (const QString& lang : {QStringLiteral("en"), QStringLiteral("tr")}) {
        SCOPED_TRACE(lang.toStdString());
        check(lang);
    }
}

TEST(ScreenshotsRun, SameInputSamePixels) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    // This lambda returns a value, so it cannot use ASSERT, which returns void; a file that does
    // not open is reported by EXPECT and hashed as empty.
    const auto digests = [&](const QString& dir) {
        EXPECT_EQ(render(dir, QStringLiteral("en")).status, 0);
        QStringList all;
        for (const QString& f : expectedFiles(QStringLiteral("en"))) {
            QFile file(QDir(dir).filePath(f));
            EXPECT_TRUE(file.open(QIODevice::ReadOnly));
            all << QString::fromLatin1(QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex());
        }
        return all;
    };
    // Two separate processes write to two folders, so a clock, a random value or the output path
    // leaking into a shot would change its digest. The whole PNG file is hashed, not just the
    // pixels.
    const QStringList first = digests(tmp.filePath(QStringLiteral("one")));
    EXPECT_EQ(first, digests(tmp.filePath(QStringLiteral("two"))));
    EXPECT_EQ(QSet<QString>(first.begin(), first.end()).size(), 13); // and every shot differs from the others
}

TEST(ScreenshotsRun, FoldersThatCannotBeWrittenGetNoFilesButTheLinesAndStatusZero) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    // A read-only folder (root writes everywhere but into /proc), and a "folder" that is a file.
    QString readOnly = tmp.filePath(QStringLiteral("locked"));
    if (::geteuid() == 0) {
        readOnly = QStringLiteral("/proc");
    } else {
        // The folder must be created first and locked afterwards; mode 0555 still lets it be
        // entered and listed, but no file can be created in it.
        ASSERT_TRUE(QDir().mkpath(readOnly));
        ::chmod(QFile::encodeName(readOnly).constData(), 0555);
    }
    const QString blocked = tmp.filePath(QStringLiteral("file"));
    // With a plain file in the folder's place, no path below it can exist or be created.
    TestSupport::writeFile(blocked, "not a folder");
    for (const QString& dir : {readOnly, blocked}) {
        SCOPED_TRACE(dir.toStdString());
        const Result result = render(dir, QStringLiteral("en"));
        EXPECT_EQ(result.status, 0) << dir.toStdString();
        // The printed lines alone therefore do not prove that a file was written, which is why the
        // files are looked for separately.
        EXPECT_EQ(result.lines.size(), 13) << dir.toStdString();
        for (const QString& f : expectedFiles(QStringLiteral("en")))
            EXPECT_FALSE(QFileInfo::exists(QDir(dir).filePath(f))) << f.toStdString();
    }
    ::chmod(QFile::encodeName(readOnly).constData(), 0755);
}

// What the shots show comes from the real pages: their state right before each capture.
TEST(ScreenshotsContent, ProgressFailureAndUninstallShotsShowTheirChanges) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const auto check = [&](const Lang lang) {
        QStringList seen;
        // Here the shots are taken inside the test process, and the callback inspects the live
        // page. The blocks below are chosen by exact shot name, so a renamed shot has to be
        // renamed here too.
        Screenshots::run(tmp.path(), lang, [&](const QString& shot, WizardView& view) {
            seen << shot;
            QWidget* page = view.currentPageView();
            // Searches anew at each call for a visible disclosure that holds a log, passing over
            // other disclosures on the page.
            const auto details = [page] {
                const QList<Disclosure*> all = page->findChildren<Disclosure*>();
                for (Disclosure* d : all)
                    if (d->isVisible() && d->findChild<LogView*>())
                        return d;
                // The cast gives both returns the same type, which the deduced return type of the
                // lambda requires.
                return static_cast<Disclosure*>(nullptr);
            };
            if (shot == QLatin1String("08-progress")) {
                EXPECT_NE(qobject_cast<ProgressPage*>(page), nullptr);
                // Lang::t takes the Turkish text first and the English one second.
                const QString step = lang.t(QStringLiteral("Görüntüler indiriliyor"), QStringLiteral("Pulling images"));
                bool stepShown = false;
                for (QLabel* l : page->findChildren<QLabel*>())
                    stepShown |= l->isVisible() && l->text() == step;
                EXPECT_TRUE(stepShown);
                // On failure this leaves the callback for this shot only, before the null pointer
                // would be used.
                ASSERT_NE(details(), nullptr);
                EXPECT_TRUE(details()->isExpanded());
                LogView* log = details()->findChild<LogView*>();
                EXPECT_TRUE(log->isVisible());
                EXPECT_EQ(log->lineCount(), 12);
                EXPECT_EQ(WizardWindow::logText(*log), Screenshots::sampleLog(lang).join(QLatin1Char('\n')));
            }
            if (shot == QLatin1String("09b-failure")) {
                EXPECT_NE(qobject_cast<FinishPage*>(page), nullptr);
                ASSERT_NE(details(), nullptr);
                // The collapsed disclosure is itself visible and still has its log as a child, so
                // details() finds it although the log is hidden.
                EXPECT_FALSE(details()->isExpanded());
                EXPECT_FALSE(details()->findChild<LogView*>()->isVisible());
            }
            if (shot == QLatin1String("10b-uninstall")) {
                EXPECT_NE(qobject_cast<MaintenancePage*>(page), nullptr);
                const QString keep = lang.t(QStringLiteral("Sakla (testler, sonuçlar, ayarlar diskte kalır; sonra "
                                                           "yeniden kurulabilir)"),
                                            QStringLiteral("Keep (tests, results and settings stay on disk; you can "
                                                           "reinstall later)"));
                // Text, visibility and checked state must all hold for the same button; matches on
                // different buttons do not add up.
                bool keepChecked = false;
                for (QRadioButton* r : page->findChildren<QRadioButton*>())
                    keepChecked |= r->isVisible() && r->text() == keep && r->isChecked();
                EXPECT_TRUE(keepChecked);
            }
        });
        // Proves that the callback ran once per shot and in order, so no shot was skipped
        // unnoticed.
        EXPECT_EQ(seen, Screenshots::shotNames());
    };
    for (const Lang lang : {Lang::en, Lang::tr}) {
        SCOPED_TRACE(lang.rawValue().toStdString());
        check(lang);
    }
}
