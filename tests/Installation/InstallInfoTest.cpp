/*
 * Checks where the install info file of a folder lies and what reading it gives: the text without
 * surrounding blank space, or nothing when no text is there. The reading cases place their file
 * with the same path function that the reader is tested against, so the literal paths of the first
 * test are what fix the name.
 */
#include "Installation/InstallInfo.h"

#include "TestSupport.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(InstallInfo, PathHasOneSeparator) {
    // Trailing slashes collapse to one, and the root folder keeps its single slash instead of
    // gaining a second.
    const struct {
        const char* dir;
        const char* expected;
    } cases[] = {
        {"/Users/x/orvantic", "/Users/x/orvantic/orvantic-install-info.txt"},
        {"/Users/x/orvantic/", "/Users/x/orvantic/orvantic-install-info.txt"},
        {"/Users/x/orvantic//", "/Users/x/orvantic/orvantic-install-info.txt"},
        {"/Users/x y/ürün", "/Users/x y/ürün/orvantic-install-info.txt"},
        {"/", "/orvantic-install-info.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dir);
        EXPECT_EQ(InstallInfo::path(QString::fromUtf8(c.dir)), QString::fromUtf8(c.expected)) << c.dir;
    }
}

TEST(InstallInfo, ReadsTheTrimmedTextOrNothing) {
    // A missing, an empty and a blank file all read as nothing. Only the outer ends are trimmed,
    // so the indent before "Kod" stays. The invalid byte becomes U+FFFD; its literal is split
    // because "\xffb" would be read as one longer hex escape.
    const struct {
        const char* name;
        std::optional<QByteArray> content; // absent: no file
        std::optional<QString> expected;
    } cases[] = {
        {"missing", std::nullopt, std::nullopt},
        {"empty", QByteArray(), std::nullopt},
        {"blank lines", QByteArray("\n  \n\t\r\n\n"), std::nullopt},
        {"text and blank lines", QByteArray("Web: http://localhost:8080\n\n\n"),
         QStringLiteral("Web: http://localhost:8080")},
        {"inner lines kept", QByteArray("  \nLogin: admin\n  Kod: ABCD\n\n"),
         QStringLiteral("Login: admin\n  Kod: ABCD")},
        {"Turkish", QByteArray("Kurulum tamamlandı: çğışöü\n"), QString::fromUtf8("Kurulum tamamlandı: çğışöü")},
        {"invalid UTF-8",
         QByteArray("a\xff"
                    "b\n"),
         QStringLiteral("a\uFFFDb")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir tmp;
        if (c.content)
            TestSupport::writeFile(InstallInfo::path(tmp.path()), *c.content);
        EXPECT_EQ(InstallInfo::read(tmp.path()), c.expected);
        EXPECT_EQ(InstallInfo::read(tmp.path() + QLatin1Char('/')), c.expected);
    }
}

TEST(InstallInfo, AFolderOfThatNameIsNotTheFile) {
    QTemporaryDir tmp;
    // Makes a folder at the very path where the file would be, so something exists there but
    // cannot be read as text.
    QDir().mkpath(InstallInfo::path(tmp.path()));
    EXPECT_EQ(InstallInfo::read(tmp.path()), std::nullopt);
}

} // namespace
