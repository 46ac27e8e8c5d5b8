/*
 * Checks the shell script that installs Docker Desktop through Homebrew, from its text to its
 * place on disk. commandFile builds the script for a brew path and a language, and
 * writeCommandFile stores it in a private folder under the temporary folder, which the tests
 * choose through XDG_RUNTIME_DIR. The text tests compare lines or run the announcing line in bash;
 * the file tests prepare a hostile or ordinary folder, write, and then look at the result and its
 * surroundings. That variable belongs to the whole process, so the tests that set it put the
 * earlier value back.
 */
#include "Environment/DockerSetup.h"

#include "TestSupport.h"
#include "Util/Folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using TestSupport::u8;

// The messages are spelled out in full here, so a changed word in either language fails the
// line-by-line test. They stand between double quotes in the script, where an apostrophe is plain
// text.
const char* successEn = "Docker Desktop is installed and starting. Accept its agreement on the first start; then close "
                        "this window and go back to the setup wizard.";
const char* failureEn = "ERROR: Docker Desktop could not be installed. Fix: download it from "
                        "https://www.docker.com/products/docker-desktop/, install it, then press Retry in the wizard.";
const char* successTr = "Docker Desktop kuruldu ve açılıyor. İlk açılışta sözleşmeyi kabul edin; sonra bu pencereyi "
                        "kapatıp kurulum sihirbazına dönün.";
const char* failureTr = "HATA: Docker Desktop kurulamadı. Çözüm: https://www.docker.com/products/docker-desktop/ "
                        "adresinden indirip kurun, sonra sihirbazda Yeniden dene'ye basın.";

TEST(DockerSetup, CommandFileLineByLine) {
    const struct {
        const char* brew;
        Lang lang;
        // The path as a shell word. A plain path stays bare, one with a space gets single quotes,
        // and an apostrophe closes the quotes, adds an escaped one and opens them again: o'x
        // becomes 'o'\''x'. The doubled backslashes are C++ escapes for one.
        const char* quoted;
    } cases[] = {
        {"/opt/homebrew/bin/brew", Lang::en, "/opt/homebrew/bin/brew"},
        {"/opt/homebrew/bin/brew", Lang::tr, "/opt/homebrew/bin/brew"},
        {"/Users/x y/brew", Lang::en, "'/Users/x y/brew'"},
        {"/Users/x y/brew", Lang::tr, "'/Users/x y/brew'"},
        {"/Users/o'x/brew", Lang::en, "'/Users/o'\\''x/brew'"},
        {"/Users/o'x/brew", Lang::tr, "'/Users/o'\\''x/brew'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.brew);
        const QString q = u8(c.quoted);
        const bool en = c.lang == Lang::en;
        // The second line shows the raw path because it is a comment, while the third and fourth
        // use the quoted form. The if runs brew itself, so its exit status picks between opening
        // Docker with the success text and printing the failure text.
        const QStringList expected = {
            QStringLiteral("#!/bin/bash"),
            QStringLiteral("# Orvantic: Docker Desktop with Homebrew (") + u8(c.brew) +
                QStringLiteral(" install --cask docker)"),
            QStringLiteral("echo \"==> ") +
                (en ? QStringLiteral("Installing Docker Desktop with Homebrew")
                    : QStringLiteral("Docker Desktop Homebrew ile kuruluyor")) +
                QStringLiteral(": ") + q + QStringLiteral(" install --cask docker\""),
            QStringLiteral("if ") + q + QStringLiteral(" install --cask docker; then"),
            QStringLiteral("  open -a Docker"),
            QStringLiteral("  echo"),
            QStringLiteral("  echo \"") + u8(en ? successEn : successTr) + QLatin1Char('"'),
            QStringLiteral("else"),
            QStringLiteral("  echo"),
            QStringLiteral("  echo \"") + u8(en ? failureEn : failureTr) + QLatin1Char('"'),
            QStringLiteral("fi"),
        };
        const QString text = DockerSetup::commandFile(u8(c.brew), c.lang);
        // The comparison covers the end of the text too: a newline after fi would add an empty
        // twelfth element.
        EXPECT_EQ(text.split(QLatin1Char('\n')), expected) << c.brew;
        EXPECT_TRUE(text.endsWith(QStringLiteral("\nfi"))) << c.brew;
    }
}

TEST(DockerSetup, LanguagesDifferOnlyInTheThreeTexts) {
    const QStringList tr = DockerSetup::commandFile(QStringLiteral("/usr/local/bin/brew"), Lang::tr).split('\n');
    const QStringList en = DockerSetup::commandFile(QStringLiteral("/usr/local/bin/brew"), Lang::en).split('\n');
    // Both sizes are asserted first because the loop below indexes the two lists up to 10.
    ASSERT_EQ(tr.size(), 11);
    ASSERT_EQ(en.size(), 11);
    // Indexes 2, 6 and 9 are the announcement, the success text and the failure text. The test
    // demands a difference there as well as equality elsewhere, so a text left untranslated fails
    // too.
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(tr[i] != en[i], i == 2 || i == 6 || i == 9) << "line " << i + 1;
}

// Runs the announcing line (line 3) in bash and answers what it prints.
QString announced(const QString& brew) {
    // Taking this one line keeps the brew command out of the shell, so no install starts.
    const QString line = DockerSetup::commandFile(brew, Lang::en).split(QLatin1Char('\n')).at(2);
    QProcess bash;
    // QProcess hands the line to bash as a single argument with no shell between, so the quoting
    // under test reaches bash unchanged.
    bash.start(QStringLiteral("/bin/bash"), {QStringLiteral("-c"), line});
    // Waits up to ten seconds. If bash can't start, the output is empty and the caller's
    // comparison fails.
    bash.waitForFinished(10000);
    return QString::fromUtf8(bash.readAllStandardOutput());
}

TEST(DockerSetup, ShellCharactersInThePathAreShownNotRun) {
    QTemporaryDir tmp;
    // The marker lies in a fresh folder, so it can exist only if bash ran a touch hidden in one of
    // the paths.
    const QString marker = tmp.path() + QStringLiteral("/ran");
    // The paths try command substitution in both spellings, a double quote that would end the
    // echo's string, a backslash before a quote, a variable, an apostrophe and a backslash at the
    // very end.
    const QString paths[] = {
        QStringLiteral("/Users/a$(touch %1)b/brew").arg(marker),
        QStringLiteral("/Users/a`touch %1`b/brew").arg(marker),
        QStringLiteral("/Users/a\"; touch %1; \"b/brew").arg(marker),
        QStringLiteral("/Users/a\\\"b $HOME/brew"),
        QStringLiteral("/Users/o'x/brew"),
        QStringLiteral("/Users/x y/brew\\"),
    };
    for (const QString& brew : paths) {
        SCOPED_TRACE(brew.toStdString());
        // Builds the expected shell word apart from the code under test: apostrophes are replaced
        // first, then the whole path is wrapped in single quotes.
        const QString quoted =
            QStringLiteral("'") + QString(brew).replace(QLatin1Char('\''), QStringLiteral("'\\''")) + QLatin1Char('\'');
        // The announcement holds the quoted path inside double quotes, so it needs a second layer
        // of escaping. Bash removes that layer, and the printed text must show the first one
        // whole, with $HOME still spelled out.
        EXPECT_EQ(announced(brew), QStringLiteral("==> Installing Docker Desktop with Homebrew: ") + quoted +
                                       QStringLiteral(" install --cask docker\n"))
            << brew.toStdString();
        EXPECT_FALSE(QFileInfo::exists(marker)) << brew.toStdString();
    }
}

TEST(DockerSetup, ALineBreakInThePathCannotEndTheComment) {
    const QStringList lines =
        DockerSetup::commandFile(QStringLiteral("/tmp/x\ntouch /tmp/y\n/brew"), Lang::en).split(QLatin1Char('\n'));
    // Bash ends a comment at a line break, so with the breaks left in, "touch /tmp/y" would stand
    // on a line of its own and run as a command. Each break becomes a question mark, which keeps
    // the whole path on the second line.
    EXPECT_EQ(lines.at(1), QStringLiteral("# Orvantic: Docker Desktop with Homebrew (/tmp/x?touch /tmp/y?/brew install "
                                          "--cask docker)"));
}

TEST(DockerSetup, ArgumentsAndNote) {
    // These are the words that follow the brew path in the script; the program itself isn't among
    // them. The extra parentheses keep the macro from splitting the braced list at its commas.
    EXPECT_EQ(DockerSetup::brewArgs(),
              (QStringList{QStringLiteral("install"), QStringLiteral("--cask"), QStringLiteral("docker")}));
    EXPECT_EQ(DockerSetup::licenseNote(Lang::tr),
              u8("Not: Docker Desktop, 250'den fazla çalışanı ya da yıllık 10 milyon dolardan fazla geliri olan "
                 "şirketlerde ücretli Docker aboneliği ister."));
    EXPECT_EQ(DockerSetup::licenseNote(Lang::en),
              u8("Note: Docker Desktop needs a paid Docker subscription in companies with more than 250 employees or "
                 "more than USD 10 million a year in revenue."));
}

// The command file goes into a folder of this user's alone in the user's temporary folder, under a name nobody else
// held: whatever stands in its place is passed over, and a folder that others could change is refused.
TEST(DockerSetup, CommandFileIsCreatedInThePrivateFolderNeverThroughWhatIsThere) {
    using Setup = std::function<void(const QString& temp, const QString& priv, const QString& outside)>;
    // mkpath is subject to the umask, so chmod sets the exact mode afterwards. On a folder that is
    // already there just the mode changes. The mode may carry the sticky bit, which stops users
    // from renaming entries that aren't theirs: a temporary folder with 01777 is accepted, one
    // with 0777 is refused with EPERM.
    const auto makeFolder = [](const QString& path, mode_t mode) {
        ASSERT_TRUE(QDir().mkpath(path));
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
    };
    const auto link = [](const QString& target, const QString& at) { ASSERT_TRUE(QFile::link(target, at)); };
    // lchown changes the entry itself and would not follow a link. Giving a file away takes root,
    // hence needsRoot on the rows that call this.
    const auto someoneElses = [](const QString& path) {
        ASSERT_EQ(::lchown(QFile::encodeName(path).constData(), 65534, 65534), 0);
    };
    // The name tried first. When something already stands there, the file is expected under the
    // same name with -2 before the extension.
    const QString name = QStringLiteral("orvantic-install-docker.command");
    const struct {
        const char* name;
        Setup setup;
        bool needsRoot;  // making something someone else's takes root
        QString written; // the name the file gets in the private folder, empty when refused
        int error;       // why it was refused
        std::function<void(const QString& inPlace)> kept = {}; // what was in the file's place is as it was
    } cases[] = {
        {"nothing there yet", [](const QString&, const QString&, const QString&) {}, false, name, 0},
        {"an earlier command file",
         [&](const QString&, const QString& priv, const QString&) {
             makeFolder(priv, 0700);
             TestSupport::writeFile(priv + QLatin1Char('/') + name, "earlier\n", 0700);
         },
         false, QStringLiteral("orvantic-install-docker-2.command"), 0,
         [](const QString& inPlace) { EXPECT_EQ(TestSupport::readFile(inPlace), "earlier\n"); }},
        {"a link in the file's place",
         [&](const QString&, const QString& priv, const QString& outside) {
             makeFolder(priv, 0700);
             // The target is a real file, so opening the taken name for writing would go through
             // the link and overwrite it.
             link(outside + QStringLiteral("/precious"), priv + QLatin1Char('/') + name);
         },
         false, QStringLiteral("orvantic-install-docker-2.command"), 0,
         [](const QString& inPlace) { EXPECT_TRUE(QFileInfo(inPlace).isSymLink()); }},
        {"a dangling link in the file's place",
         [&](const QString&, const QString& priv, const QString& outside) {
             makeFolder(priv, 0700);
             // The target doesn't exist, so an existence check that follows links would call the
             // name free, and creating the file would then make it in the outside folder.
             link(outside + QStringLiteral("/made-through-the-link"), priv + QLatin1Char('/') + name);
         },
         false, QStringLiteral("orvantic-install-docker-2.command"), 0,
         [](const QString& inPlace) { EXPECT_TRUE(QFileInfo(inPlace).isSymLink()); }},
        {"someone else's file in the file's place",
         [&](const QString&, const QString& priv, const QString&) {
             makeFolder(priv, 0700);
             // Anyone may write to this file, so opening it would succeed; its being there must be
             // enough to pass it over.
             TestSupport::writeFile(priv + QLatin1Char('/') + name, "theirs\n", 0777);
             someoneElses(priv + QLatin1Char('/') + name);
         },
         true, QStringLiteral("orvantic-install-docker-2.command"), 0,
         [](const QString& inPlace) {
             EXPECT_EQ(TestSupport::readFile(inPlace), "theirs\n");
             EXPECT_EQ(QFileInfo(inPlace).ownerId(), 65534u);
         }},
        {"the private folder is a link",
         [&](const QString&, const QString& priv, const QString& outside) { link(outside, priv); },
         false,
         {},
         ENOTDIR},
        {"the private folder is a file",
         [](const QString&, const QString& priv, const QString&) { TestSupport::writeFile(priv, "x", 0600); },
         false,
         {},
         ENOTDIR},
        {"the private folder is open to others",
         [&](const QString&, const QString& priv, const QString&) { makeFolder(priv, 0777); },
         false,
         {},
         EPERM},
        {"the private folder is someone else's",
         [&](const QString&, const QString& priv, const QString&) {
             // The mode is right and only the owner is wrong, which shows that the owner is
             // checked separately.
             makeFolder(priv, 0700);
             someoneElses(priv);
         },
         true,
         {},
         EPERM},
        {"others can rename things in the temporary folder",
         [&](const QString& temp, const QString&, const QString&) { makeFolder(temp, 0777); },
         false,
         {},
         EPERM},
        {"the temporary folder is someone else's",
         [&](const QString& temp, const QString&, const QString&) { someoneElses(temp); },
         true,
         {},
         EPERM},
        {"the temporary folder is shared but sticky, as /tmp is",
         [&](const QString& temp, const QString&, const QString&) { makeFolder(temp, 01777); }, false, name, 0},
    };

    const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
    const QString text = DockerSetup::commandFile(QStringLiteral("/opt/homebrew/bin/brew"), Lang::en);
    // A lambda, so that a failed ASSERT or the early return leaves one case and the loop goes on
    // to the next. Its parameter is auto because the row type has no name.
    const auto check = [&](const auto& c) {
        // Without root these rows can't be set up, and they count as passed.
        if (c.needsRoot && ::geteuid() != 0)
            return;
        QTemporaryDir scratch;
        ASSERT_TRUE(scratch.isValid());
        const QString temp = scratch.filePath(QStringLiteral("temp"));
        const QString outside = scratch.filePath(QStringLiteral("outside"));
        ASSERT_TRUE(QDir().mkpath(temp));
        ASSERT_TRUE(QDir().mkpath(outside));
        // The file that a write through a link would damage; its content is compared at the end.
        TestSupport::writeFile(outside + QStringLiteral("/precious"), "precious\n", 0700);
        // Must come before commandFileDir and writeCommandFile, which both take the temporary
        // folder from it.
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(temp));
        const QString priv = DockerSetup::commandFileDir();
        // The folder name ends in the effective user id, for example -501, so two users sharing
        // one temporary folder don't meet in it. The path is the canonical one.
        ASSERT_EQ(priv, QFileInfo(temp).canonicalFilePath() + QStringLiteral("/orvantic-installer-") +
                            QString::number(::geteuid()));
        // Runs once the private path is known and before the write. commandFileDir only names the
        // folder: had it made it, the rows that put a link or a file in its place could not.
        c.setup(temp, priv, outside);

        const DockerSetup::Written written = DockerSetup::writeCommandFile(text);

        EXPECT_EQ(written.ok(), !c.written.isEmpty());
        if (!c.written.isEmpty()) {
            EXPECT_EQ(written.path, priv + QLatin1Char('/') + c.written);
            EXPECT_EQ(TestSupport::readFile(written.path), text.toUtf8());
            // The owner's execute bit lets the file be started as a command, and no one else gets
            // any access.
            EXPECT_EQ(TestSupport::fileMode(written.path), 0700);
            EXPECT_FALSE(QFileInfo(written.path).isSymLink());
            // In the rows without a private folder beforehand this shows that the write made it
            // with the strict mode.
            EXPECT_EQ(TestSupport::fileMode(priv), 0700);
        } else {
            // A refusal carries an errno value and no path, so a caller can't go on with a
            // half-made file.
            EXPECT_EQ(written.error, c.error);
            EXPECT_TRUE(written.path.isEmpty());
        }
        // Nothing outside the private folder was written to, nor anything already in it.
        EXPECT_EQ(TestSupport::readFile(outside + QStringLiteral("/precious")), "precious\n");
        // Hidden entries are listed too, so a file made through the dangling link or under a dot
        // name would show up here.
        EXPECT_EQ(QDir(outside).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                  QStringList{QStringLiteral("precious")});
        // Rows that leave kept out hold an empty std::function, and calling that would throw.
        if (c.kept)
            c.kept(priv + QLatin1Char('/') + name);
        ::chmod(QFile::encodeName(temp).constData(), 0700);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        check(c);
    }
    qputenv("XDG_RUNTIME_DIR", savedRuntime);
}

// The terminal is handed the file's real path: a temporary folder reached through a link is named by where it is, so
// no link on the way can be turned elsewhere later.
TEST(DockerSetup, CommandFilePathGoesThroughNoLink) {
    const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const QString real = scratch.filePath(QStringLiteral("real"));
    const QString viaLink = scratch.filePath(QStringLiteral("via-link"));
    ASSERT_TRUE(QDir().mkpath(real));
    ASSERT_TRUE(QFile::link(real, viaLink));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(viaLink));

    const DockerSetup::Written written = DockerSetup::writeCommandFile(QStringLiteral("echo hi"));
    // Put back before the first ASSERT below, which could otherwise leave the test with the
    // variable still changed.
    qputenv("XDG_RUNTIME_DIR", savedRuntime);

    ASSERT_TRUE(written.ok()) << written.error;
    // canonicalFilePath is used on the expected side as well, since the system's own temporary
    // folder may lie behind a link, as /var does on macOS.
    EXPECT_EQ(written.path, QFileInfo(real).canonicalFilePath() + QStringLiteral("/orvantic-installer-") +
                                QString::number(::geteuid()) + QStringLiteral("/orvantic-install-docker.command"));
    // Zero means the folder passed. The link itself is refused with ENOTDIR although it leads to a
    // good folder, and a relative path is refused with EINVAL.
    EXPECT_EQ(Folders::checkUnchangeable(QFileInfo(written.path).path()), 0);
    EXPECT_EQ(Folders::checkUnchangeable(viaLink), ENOTDIR);
    EXPECT_EQ(Folders::checkUnchangeable(QStringLiteral("relative/path")), EINVAL);
}

} // namespace
