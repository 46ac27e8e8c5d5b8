/*
 * Pins down the bash script that installs Docker Desktop through Homebrew, along with its argument
 * list and the licence note. The path of brew enters the script in three places with different
 * rules: a comment, a double-quoted echo and the command itself. The first two tests fix the text
 * line by line in both languages. The next runs the echo line in a real bash, because correct
 * escaping shows only in what the shell prints, and another covers line breaks in the comment.
 */
#include "Environment/DockerSetup.h"
#include "TestSupport.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using TestSupport::u8;

// These texts end up inside a double-quoted echo, so a double quote, dollar sign, backtick or
// backslash in them would be read by the shell. The apostrophe in the Turkish failure text does no
// harm there.
const char* successEn = "Docker Desktop is installed and starting. Accept its agreement on the first start; then close "
                        "this window and go back to the setup wizard.";
const char* failureEn = "ERROR: Docker Desktop could not be installed. Fix: download it from "
                        "https://www.docker.com/products/docker-desktop/, install it, then press Retry in the wizard.";
const char* successTr = "Docker Desktop kuruldu ve açılıyor. İlk açılışta sözleşmeyi kabul edin; sonra bu pencereyi "
                        "kapatıp kurulum sihirbazına dönün.";
const char* failureTr = "HATA: Docker Desktop kurulamadı. Çözüm: https://www.docker.com/products/docker-desktop/ "
                        "adresinden indirip kurun, sonra sihirbazda Yeniden dene'ye basın.";

TEST(DockerSetup, CommandFileLineByLine) {
    // A plain path stays unquoted, while one with a space or an apostrophe is wrapped in single
    // quotes. An apostrophe cannot be escaped within those, so it becomes '\'': close the quotes,
    // add an escaped apostrophe, open them again.
    const struct {
        const char* brew;
        Lang lang;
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
        const QString q = u8(c.quoted);
        const bool en = c.lang == Lang::en;
        // The install runs as the condition of the if, so its exit status selects the message, and
        // the app is opened only after success. The comment takes the path unquoted.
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
        EXPECT_EQ(text.split(QLatin1Char('\n')), expected) << c.brew;
        // The script has no line break after fi; one would add an empty twelfth element to the
        // split.
        EXPECT_TRUE(text.endsWith(QStringLiteral("\nfi"))) << c.brew;
    }
}

TEST(DockerSetup, LanguagesDifferOnlyInTheThreeTexts) {
    const QStringList tr = DockerSetup::commandFile(QStringLiteral("/usr/local/bin/brew"), Lang::tr).split('\n');
    const QStringList en = DockerSetup::commandFile(QStringLiteral("/usr/local/bin/brew"), Lang::en).split('\n');
    ASSERT_EQ(tr.size(), 11);
    ASSERT_EQ(en.size(), 11);
    // Counted from zero, 2 is the announcement, 6 the success text and 9 the failure text. The
    // commands must be the same in both languages.
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(tr[i] != en[i], i == 2 || i == 6 || i == 9) << "line " << i + 1;
}

// Runs the announcing line (line 3) in bash and answers what it prints.
QString announced(const QString& brew) {
    // Index 2 is the complete announcement as long as the path has no line break, which holds for
    // the paths used below.
    const QString line = DockerSetup::commandFile(brew, Lang::en).split(QLatin1Char('\n')).at(2);
    QProcess bash;
    // Arguments go to bash as a list, so the line reaches it unchanged, with no other shell
    // reading it first. If bash cannot start, the answer is empty and the comparison in the test
    // fails.
    bash.start(QStringLiteral("/bin/bash"), {QStringLiteral("-c"), line});
    bash.waitForFinished(10000);
    return QString::fromUtf8(bash.readAllStandardOutput());
}

TEST(DockerSetup, ShellCharactersInThePathAreShownNotRun) {
    QTemporaryDir tmp;
    const QString marker = tmp.path() + QStringLiteral("/ran");
    // The first three paths would create the marker file if the shell ran any part of them: by $(
    // ), by backticks, and by a double quote that ends the echo text early. The others have to
    // come out literally, so $HOME must not be expanded and backslashes must not be lost.
    const QString paths[] = {
        QStringLiteral("/Users/a$(touch %1)b/brew").arg(marker),
        QStringLiteral("/Users/a`touch %1`b/brew").arg(marker),
        QStringLiteral("/Users/a\"; touch %1; \"b/brew").arg(marker),
        QStringLiteral("/Users/a\\\"b $HOME/brew"),
        QStringLiteral("/Users/o'x/brew"),
        QStringLiteral("/Users/x y/brew\\"),
    };
    for (const QString& brew : paths) {
        // The printed text must be the path in its single-quoted form, exactly as the command line
        // needs it. replace() changes the string in place, hence the copy of the constant path.
        const QString quoted =
            QStringLiteral("'") + QString(brew).replace(QLatin1Char('\''), QStringLiteral("'\\''")) + QLatin1Char('\'');
        EXPECT_EQ(announced(brew), QStringLiteral("==> Installing Docker Desktop with Homebrew: ") + quoted +
                                       QStringLiteral(" install --cask docker\n"))
            << brew.toStdString();
        // Matching output alone would not rule out a side effect, so the marker is checked after
        // each path.
        EXPECT_FALSE(QFileInfo::exists(marker)) << brew.toStdString();
    }
}

TEST(DockerSetup, ALineBreakInThePathCannotEndTheComment) {
    const QStringList lines =
        DockerSetup::commandFile(QStringLiteral("/tmp/x\ntouch /tmp/y\n/brew"), Lang::en).split(QLatin1Char('\n'));
    EXPECT_EQ(lines.at(1), QStringLiteral("# Orvantic: Docker Desktop with Homebrew (/tmp/x?touch /tmp/y?/brew install "
                                          "--cask docker)"));
}

TEST(DockerSetup, ArgumentsAndNote) {
    // The same three words follow brew in the script, so both places must change together.
    EXPECT_EQ(DockerSetup::brewArgs(),
              (QStringList{QStringLiteral("install"), QStringLiteral("--cask"), QStringLiteral("docker")}));
    EXPECT_EQ(DockerSetup::licenseNote(Lang::tr),
              u8("Not: Docker Desktop, 250'den fazla çalışanı ya da yıllık 10 milyon dolardan fazla geliri olan "
                 "şirketlerde ücretli Docker aboneliği ister."));
    EXPECT_EQ(DockerSetup::licenseNote(Lang::en),
              u8("Note: Docker Desktop needs a paid Docker subscription in companies with more than 250 employees or "
                 "more than USD 10 million a year in revenue."));
}

} // namespace
