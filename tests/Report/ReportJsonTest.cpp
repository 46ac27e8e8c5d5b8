#include "Platform/Platform.h"
#include "Report/ReportContents.h"
#include "TestSupport.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

using TestSupport::u8;

TEST(ReportTail, KeepsCompleteLinesOfTheLastBytes) {
    // The text is trimmed first and returned whole if it fits. Otherwise everything up to and
    // including the first line feed in the last max bytes is dropped. For "ğ\nğ\nğ", 8 bytes long,
    // a max of 4 leaves half a letter, a line feed and "ğ", so "ğ" remains; a max of 6 starts at a
    // line feed and keeps two lines.
    const struct {
        const char* text;
        // Counted in UTF-8 bytes, not in characters.
        int max;
        const char* expected;
    } cases[] = {
        {"  abc \n", 100, "abc"},
        {"\n\t one\ntwo \n\n", 7, "one\ntwo"},       // exactly max bytes after trimming: kept whole
        {"line1\nline2\nline3", 8, "line3"},         // cut inside line2
        {"line1\nline2\nline3", 11, "line3"},        // a window starting at a line start still loses that line
        {"line1\nline2\nline3", 12, "line2\nline3"}, // the window starts with a line feed
        {"abcdefgh", 4, ""},                         // no line feed in the last bytes
        {"ğ\nğ\nğ", 4, "ğ"},                         // the cut falls inside a two-byte letter
        {"ğ\nğ\nğ", 5, "ğ"},
        {"ğ\nğ\nğ", 6, "ğ\nğ"},
        {"ééé", 4, ""},   // multi-byte letters without a line feed
        {"a\n😀😀", 5, ""}, // the cut falls inside a four-byte character
        {"a\n😀😀", 9, "😀😀"},
        {"a\n😀😀", 10, "a\n😀😀"},
        {"x\n   y", 5, "   y"}, // only the whole text is trimmed
        {"", 10, ""},
        {"   \n\n  ", 10, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Report::tail(u8(c.text), c.max), u8(c.expected)) << c.text << " / " << c.max;
}

TEST(ReportTail, NeverMoreThanMaxBytesAndAlwaysWholeCharacters) {
    QString text;
    // Characters of one, two and four bytes are mixed so that a cut can fall inside one. The text
    // is far longer than 16000 bytes, so every max below forces a cut.
    for (int i = 0; i < 3000; ++i)
        text += QStringLiteral("satır %1: çğışöü 😀 değer\n").arg(i);
    for (int max : {1, 7, 100, 1001, 16000}) {
        const QString t = Report::tail(text, max);
        const QByteArray bytes = t.toUtf8();
        EXPECT_LE(bytes.size(), max);
        EXPECT_EQ(QString::fromUtf8(bytes), t);  // no replacement characters: no partial character
        // The source has no replacement character, so a letter damaged by the cut would fail to
        // match here. It is trimmed because tail trims before it cuts.
        EXPECT_TRUE(text.trimmed().endsWith(t)); // an ending of the text
        // A max of 1 or 7 is shorter than the last line, so no line feed is in reach and the
        // result is empty.
        if (!t.isEmpty()) {
            EXPECT_TRUE(t.startsWith(QStringLiteral("satır"))); // that begins at a line start
        }
    }
}

TEST(ReportJson, QuoteEscapesWhatJsonRequiresAndNothingElse) {
    const struct {
        QString text;
        const char* expected;
    } cases[] = {
        {QStringLiteral("plain"), R"("plain")"},
        {QStringLiteral("say \"hi\""), R"("say \"hi\"")"},
        {QStringLiteral("C:\\dir"), R"("C:\\dir")"},
        {QStringLiteral("a\nb\rc\td\be\ff"), R"("a\nb\rc\td\be\ff")"},
        {QStringLiteral("\x01\x1B\x1F"), R"("\u0001\u001b\u001f")"},
        {QString(QChar(0)), R"("\u0000")"},
        {QStringLiteral("https://x/y"), R"("https://x/y")"},
        {QStringLiteral("Çözüm: şifre ığ 😀"), R"("Çözüm: şifre ığ 😀")"},
        {QStringLiteral("\x7F"), "\"\x7F\""},
        {QString(QChar(0xD800)) + QLatin1Char('x'), "\"\xEF\xBF\xBDx\""}, // a lone surrogate is not a character
        {QString(), R"("")"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(JsonWriter::quote(c.text), u8(c.expected)) << c.expected;
}

// Product, os and method are left at their defaults, which the layout test expects to find in the
// output.
Report::Fields sample() {
    Report::Fields f;
    f.version = QStringLiteral("1.3.0");
    f.arch = QStringLiteral("arm64");
    f.step = QStringLiteral("Pulling images");
    f.code = QStringLiteral("OV-1.3.0-L1191");
    f.message = QStringLiteral("Bad \"port\" C:\\x\nFix: free /tmp");
    f.logTail = QStringLiteral("ışık\x01");
    f.lang = Lang::tr;
    return f;
}

TEST(ReportJson, LayoutIsFixedWithTheEmailOnlyWhenGiven) {
    // The ten members that are always present, in their fixed order. %1 marks where the e-mail
    // goes, between logTail and lang; its member brings its own indent, comma and line break, so
    // an empty one leaves no gap.
    const QString ten = u8("{\n"
                           "  \"product\": \"orvantic\",\n"
                           "  \"version\": \"1.3.0\",\n"
                           "  \"os\": \"macos\",\n"
                           "  \"arch\": \"arm64\",\n"
                           "  \"method\": \"dmg\",\n"
                           "  \"step\": \"Pulling images\",\n"
                           "  \"code\": \"OV-1.3.0-L1191\",\n"
                           "  \"message\": \"Bad \\\"port\\\" C:\\\\x\\nFix: free /tmp\",\n"
                           "  \"logTail\": \"ışık\\u0001\",\n"
                           "%1"
                           "  \"lang\": \"tr\"\n"
                           "}\n");
    // The address is trimmed before use, and one made only of white space counts as not given.
    const struct {
        QString email;
        QString member;
    } cases[] = {
        {QString(), QString()},
        {QStringLiteral("   \n\t"), QString()},
        {QStringLiteral("  ayse@example.com \n"), QStringLiteral("  \"email\": \"ayse@example.com\",\n")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Report::json(sample(), c.email), ten.arg(c.member)) << c.email.toStdString();
}

TEST(ReportJson, IsValidJsonThatCarriesTheFieldsUnchanged) {
    Report::Fields f = sample();
    // U+2028 may stand unescaped in a JSON string, so it has to come back from the parser like the
    // rest.
    f.logTail = QStringLiteral("tab\there \x02 \\ \" / \u2028 😀 end");
    f.lang = Lang::en;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(Report::json(f, QStringLiteral("a@b.co")).toUtf8(), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError);
    const QJsonObject o = doc.object();
    // Ten fixed members and the e-mail. The count catches an extra member, which the lookups by
    // key below would miss.
    EXPECT_EQ(o.size(), 11);
    const std::pair<const char*, QString> members[] = {
        {"product", f.product},
        {"version", f.version},
        {"os", f.os},
        {"arch", f.arch},
        {"method", f.method},
        {"step", f.step},
        {"code", f.code},
        {"message", f.message},
        {"logTail", f.logTail},
        {"email", QStringLiteral("a@b.co")},
        {"lang", QStringLiteral("en")},
    };
    // toString gives an empty string for a missing or non-string member, and no expected value is
    // empty, so either one fails here.
    for (const auto& [key, value] : members)
        EXPECT_EQ(o.value(QLatin1String(key)).toString(), value) << key;
}

TEST(ReportFields, DefaultsDescribeThisInstaller) {
    const Report::Fields f;
    EXPECT_EQ(f.product, QStringLiteral("orvantic"));
    EXPECT_EQ(f.os, QStringLiteral("macos"));
    EXPECT_EQ(f.method, QStringLiteral("dmg"));
    // The architecture is filled in when the object is created, under the platform layer's own
    // name for it, which must not be x86_64 even on an Intel machine.
    EXPECT_EQ(f.arch, Platform::architectureName());
    EXPECT_EQ(Report::arch(), Platform::architectureName());
    EXPECT_NE(f.arch, QStringLiteral("x86_64"));
    EXPECT_TRUE(f.version.isEmpty() && f.step.isEmpty() && f.code.isEmpty() && f.message.isEmpty() &&
                f.logTail.isEmpty());
    EXPECT_EQ(f.lang, Lang::en);
}

} // namespace
