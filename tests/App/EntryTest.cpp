// The program's choice of mode, seen from outside: which mode a command line reaches.
#include "AppTestSupport.h"
#include "Usage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A status of -1 stands for a program that did not start or did not end in time; no case expects
// it, so such a run always fails.
struct Outcome {
    int status = -1;
    QString out;
    QString err;
};

// The program with the given arguments, without any display (so the wizard mode answers at once), in the
// preferred language given.
// With a display given, it names an X server nobody runs: a program that tried to open a window would fail.
Outcome runInstaller(const QStringList& args, const QString& language = QStringLiteral("en_US"),
                     const QString& display = QString()) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Removed first, so the display of the machine running the tests never decides the outcome.
    for (const char* var : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(var));
    if (!display.isEmpty())
        env.insert(QStringLiteral("DISPLAY"), display);
    env.insert(QStringLiteral("LANGUAGE"), language);
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(TestSupport::installerBinary(), args);
    // False both when the program could not be started and when it is still running after 60
    // seconds.
    if (!p.waitForFinished(60000))
        return {};
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

// Compared in full, because status 2 alone does not tell the wizard mode from the headless one.
const QString noDisplay = QStringLiteral("orvantic-installer: no display to show the wizard on (DISPLAY is not set); "
                                         "to install without a window use --headless-config FILE\n");

} // namespace

// Each mode is known by its trace: headless by complaining about a file that does not exist,
// screenshots by the paths it prints, the wizard by the missing display.
TEST(Entry, DispatchOrder) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    // Never created, so the headless mode ends at reading its configuration and installs nothing.
    const QString missing = tmp.filePath(QStringLiteral("missing.json"));
    const QString shots = tmp.filePath(QStringLiteral("shots"));
    const QString headless = QStringLiteral("cannot read ") + missing + QLatin1Char('\n');
    enum Mode { headlessMode, screenshotMode, wizardMode };
    // A flag without a value does not choose its mode: a trailing --headless-config leaves the
    // screenshots to win, and alone it falls through to the wizard. In "--lang --screenshots DIR"
    // the language is the word "--screenshots", which is no known one, so tr_TR decides, while
    // --screenshots still finds its folder. "TR" in capitals is not taken for Turkish either,
    // hence the prefix "en".
    const struct {
        QStringList args;
        Mode mode;
        QString language; // the user's preferred language for this case
        QString prefix;   // screenshot files' language
    } cases[] = {
        {{"--headless-config", missing, "--screenshots", shots}, headlessMode, "en_US", ""},
        {{"--screenshots", shots, "--headless-config", missing}, headlessMode, "en_US", ""},
        {{"--screenshots", shots, "--lang", "TR"}, screenshotMode, "en_US", "en"},
        {{"--screenshots", shots, "--lang", "tr"}, screenshotMode, "en_US", "tr"},
        {{"--screenshots", shots, "--lang", ""}, screenshotMode, "tr_TR", "tr"},
        {{"--lang", "--screenshots", shots}, screenshotMode, "tr_TR", "tr"},
        {{"--screenshots", shots, "--headless-config"}, screenshotMode, "en_US", "en"},
        {{"--headless-config"}, wizardMode, "en_US", ""},
        {{"--screenshots"}, wizardMode, "en_US", ""},
        {{"--headless-config=" + missing}, wizardMode, "en_US", ""},
        {{"--lang", "en"}, wizardMode, "en_US", ""},
        {{}, wizardMode, "en_US", ""},
    };
    const auto check = [&](const auto& c) {
        // Each row starts without the pictures of the row before.
        QDir(shots).removeRecursively();
        const Outcome run = runInstaller(c.args, c.language);
        const std::string what = c.args.join(QLatin1Char(' ')).toStdString();
        switch (c.mode) {
        case headlessMode:
            EXPECT_EQ(run.status, 2) << what;
            EXPECT_EQ(run.err, headless) << what;
            EXPECT_TRUE(run.out.isEmpty()) << what;
            break;
        case screenshotMode: {
            EXPECT_EQ(run.status, 0) << what;
            const QStringList lines = run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            // Has to stop the row here: first() must not be called on an empty list.
            ASSERT_EQ(lines.size(), 13) << what;
            EXPECT_EQ(lines.first(), QDir(shots).absoluteFilePath(c.prefix + QStringLiteral("-01-welcome.png")))
                << what;
            break;
        }
        case wizardMode:
            EXPECT_EQ(run.status, 2) << what;
            EXPECT_EQ(run.err, noDisplay) << what;
            EXPECT_TRUE(run.out.isEmpty()) << what;
            break;
        }
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
        check(c);
    }
}

// The expected help comes from the same function the program is built with, so the rows check
// which text is chosen and that nothing else happens.
TEST(Entry, HelpAndVersionComeBeforeEveryModeWithOrWithoutADisplay) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString config = tmp.filePath(QStringLiteral("config.json"));
    const QString shots = tmp.filePath(QStringLiteral("shots"));
    // Only the first line of VERSION counts, trimmed, with the program's name before it and one
    // line break after it.
    const QString version =
        QStringLiteral("orvantic-installer ") +
        QString::fromUtf8(TestSupport::readFile(TestSupport::builtPayloadDir() + QStringLiteral("/VERSION")))
            .section(QLatin1Char('\n'), 0, 0)
            .trimmed() +
        QLatin1Char('\n');
    const QString english = Usage::help(Lang::en);
    const QString turkish = Usage::help(Lang::tr);
    // The help follows the preferred language and not --lang: "--lang tr --help" under en_US is
    // English. --version counts even where it stands as the value of --lang, and --help wins over
    // --version whatever the order.
    const struct {
        QStringList args;
        QString language;
        QString out;
    } cases[] = {
        {{"--help"}, "en_US", english},
        {{"--help"}, "tr_TR", turkish},
        {{"--version"}, "tr_TR", version},
        {{"--headless-config", config, "--help"}, "en_US", english},
        {{"--headless-config", config, "--dry-run", "--version"}, "en_US", version},
        {{"--screenshots", shots, "--lang", "tr", "--help"}, "en_US", english},
        {{"--lang", "--version", "--screenshots", shots}, "en_US", version},
        {{"--version", "--help"}, "en_US", english},
    };
    // The configuration would install; neither flag may let it.
    TestSupport::writeFile(config, "{\"dir\": \"" + tmp.filePath(QStringLiteral("orvantic")).toUtf8() + "\"}");
    // Runs the eight rows twice, sixteen runs in all.
    for (const QString& display : {QString(), QStringLiteral(":97")}) {
        SCOPED_TRACE("DISPLAY=" + display.toStdString());
        for (const auto& c : cases) {
            SCOPED_TRACE((c.args.join(QLatin1Char(' ')) + QStringLiteral(" LANGUAGE=") + c.language).toStdString());
            const Outcome run = runInstaller(c.args, c.language, display);
            const std::string what = (c.args.join(QLatin1Char(' ')) + QStringLiteral(" DISPLAY=") + display +
                                      QStringLiteral(" LANGUAGE=") + c.language)
                                         .toStdString();
            EXPECT_EQ(run.status, 0) << what << "\n" << run.err.toStdString();
            EXPECT_EQ(run.out, c.out) << what;
            EXPECT_TRUE(run.err.isEmpty()) << what << "\n" << run.err.toStdString();
            // Neither the pictures nor the installation folder may appear, which shows that the
            // other mode on the command line was never entered.
            EXPECT_FALSE(QFileInfo::exists(shots)) << what;
            EXPECT_FALSE(QFileInfo::exists(tmp.filePath(QStringLiteral("orvantic")))) << what;
        }
    }
    // Guards the comparison above: if both languages gave the same text, the rows for tr_TR would
    // prove nothing.
    EXPECT_TRUE(english.contains(QStringLiteral("--dry-run")));
    EXPECT_NE(english, turkish);
}

// Standard output that does not take the text (a full disk) is a failure, said on standard error; not a silent 0.
TEST(Entry, HelpAndVersionThatCannotBeWrittenEndWithOne) {
    // /dev/full is a Linux device on which every write fails as if the disk were full; where it is
    // absent the case cannot be made.
    if (!QFile::exists(QStringLiteral("/dev/full")))
        GTEST_SKIP() << "no /dev/full here";
    for (const char* flag : {"--help", "--version"}) {
        SCOPED_TRACE(flag);
        QProcess p;
        // Only standard output is redirected, so the message on standard error can still be read
        // below.
        p.setStandardOutputFile(QStringLiteral("/dev/full"));
        p.start(TestSupport::installerBinary(), {QString::fromLatin1(flag)});
        ASSERT_TRUE(p.waitForFinished(60000));
        // 1 sets the failed write apart from the 2 used for an unreadable configuration or a
        // missing display.
        EXPECT_EQ(p.exitCode(), 1);
        EXPECT_EQ(QString::fromUtf8(p.readAllStandardError()),
                  QStringLiteral("orvantic-installer: cannot write to standard output\n"));
    }
}
