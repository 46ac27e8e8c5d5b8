#include "Engine/LogParser.h"
#include "PlainRules.h"
#include "Report/Redaction.h"
#include "Report/ReportContents.h"
#include "TestSupport.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace {

struct Case {
    const char* input;
    const char* expected;
};

using TestSupport::u8;

// Lines that carry a secret, with exactly what must be left of them.
const Case ruleCases[] = {
    // options with a password, token or secret
    {"bash install.sh docker --admin-password hunter22 --yes",
     "bash install.sh docker --admin-password [redacted] --yes"},
    {"--admin-password=hunter22", "--admin-password=[redacted]"},
    {"RUN --ADMIN-PASSWORD Hunter22", "RUN --ADMIN-PASSWORD [redacted]"},
    {"x --adminpassword s3cr3t", "x --adminpassword [redacted]"},
    {"curl --token=abc123 -X POST", "curl --token=[redacted] -X POST"},
    {"tool -Secret xyz", "tool -Secret [redacted]"},
    {"args '-password xyz' end", "args '-password [redacted] end"},
    {"args \"--token abc\" end", "args \"--token [redacted] end"},
    {"--token a --token b", "--token [redacted] --token [redacted]"},
    {"x--password y", "x--password y"},         // glued to a word: not an option
    {"--password\tvalue", "--password\tvalue"}, // a tab is not an option separator
    // key = value and key: value
    {"ORVANTIC_ADMIN_PASSWORD=s3cret!", "ORVANTIC_ADMIN_PASSWORD=[redacted]"},
    {"Password: hunter2 more", "Password: [redacted] more"},
    {"ORVANTIC_SETUP_CODE=ABCD-EFGH-JKMN", "ORVANTIC_SETUP_CODE=[redacted]"},
    {"parola = gizli123", "parola = [redacted]"},
    {"Şifre: gizli", "Şifre: [redacted]"},
    {"yeni_şifre=abc def", "yeni_şifre=[redacted] def"},
    {"db_api_key:\tk-123 tail", "db_api_key:\t[redacted] tail"},
    {"LICENSE_KEY=abc PRIVATE_KEY=def", "LICENSE_KEY=[redacted] PRIVATE_KEY=[redacted]"},
    {"passwd=x apikey : y", "passwd=[redacted] apikey : [redacted]"},
    {"client_secret=abc", "client_secret=[redacted]"},
    {"tokens are fine here", "tokens are fine here"},
    {"12:34:56 started", "12:34:56 started"},
    // the product's tokens
    {"using ovotlp_AbC123.x~y+z/w=-q end", "using ovotlp_[redacted] end"},
    {"ovtower_x ovrun_y ovhook_z", "ovtower_[redacted] ovrun_[redacted] ovhook_[redacted]"},
    {"OVRUN_x ovfoo_bar ovrun_", "OVRUN_x ovfoo_bar ovrun_"},
    // signed tokens
    {"sig OVR1.abc-DEF_1.xyz_9 ok", "sig OVR1.[redacted] ok"},
    {"OVR1.onlytwo parts", "OVR1.onlytwo parts"},
    // authorisation values
    {"Authorization: Bearer eyJhbGciOi.J9+/=", "Authorization: Bearer [redacted]"},
    {"Basic\tdXNlcjpwYXNz", "Basic [redacted]"},
    {"Bearer", "Bearer"},
    // credentials in a URL
    {"cloning https://user:pa55@git.example.com/x", "cloning https://user:[redacted]@git.example.com/x"},
    {"https://user@git.example.com/x", "https://user@git.example.com/x"},
    // setup codes
    {"ABCD-EFGH-JKMN", "[redacted]"},
    {"your code (ABCD-EFGH-JKMN) here", "your code ([redacted]) here"},
    {"Setup code: 2345-6789-WXYZ", "Setup code: [redacted]"},
    {"XABCD-EFGH-JKMN", "XABCD-EFGH-JKMN"},
    {"ABCD-EFGH-JKMN9", "ABCD-EFGH-JKMN9"},
    {"code ABCD-EFGH-JKMO", "code ABCD-EFGH-JKMO"},
    {"code ABCI-EFGH-JKMN", "code ABCI-EFGH-JKMN"},
    {"code ABCD-EF1H-JKMN", "code ABCD-EF1H-JKMN"},
    {"code abcd-efgh-jkmn", "code abcd-efgh-jkmn"},
    {"ABCD-EFGH-JKMN ABCD-EFGH-JKMP", "[redacted] [redacted]"},
    {"ABCD-EFGH-JKMN-ABCD-EFGH-JKMP", "[redacted]-[redacted]"},
    {"2024-01-02 10:11:12 pulling", "2024-01-02 10:11:12 pulling"},
    // several kinds on one line
    {"--token t1 https://a:b@h Bearer x ABCD-EFGH-JKMN",
     "--token [redacted] https://a:[redacted]@h Bearer [redacted] [redacted]"},
};

TEST(ReportRedaction, EachRuleLeavesExactlyTheExpectedLine) {
    for (const Case& c : ruleCases)
        EXPECT_EQ(Report::redact(u8(c.input), {}), u8(c.expected)) << c.input;
}

TEST(ReportRedaction, WorksLineByLine) {
    const QString text = QStringLiteral("a\n--token x\r\n\nb\npassword=1\n");
    EXPECT_EQ(Report::redact(text, {}), QStringLiteral("a\n--token [redacted]\r\n\nb\npassword=[redacted]\n"));
}

TEST(ReportRedaction, UnchangedTextIsReturnedAsItIs) {
    const QString text = QStringLiteral("nothing secret\non these lines\n");
    const QString out = Report::redact(text, {QStringLiteral("absent")});
    EXPECT_EQ(out, text);
    EXPECT_EQ(out.constData(), text.constData()); // shared, not copied
}

// Lines made of pieces that come close to every rule, glued in many orders.
QStringList generatedLines(int count) {
    const QStringList pieces = {
        QStringLiteral("--token"),
        QStringLiteral("-password="),
        QStringLiteral("--admin-password "),
        QStringLiteral(" "),
        QStringLiteral("\t"),
        QStringLiteral("'"),
        QStringLiteral("\""),
        QStringLiteral("value"),
        QStringLiteral("PASSWORD"),
        QStringLiteral("Şifre"),
        QStringLiteral("parola"),
        QStringLiteral("api_KEY"),
        QStringLiteral("setup_code"),
        QStringLiteral("="),
        QStringLiteral(":"),
        QStringLiteral("ovotlp_"),
        QStringLiteral("ovrun"),
        QStringLiteral("_x"),
        QStringLiteral("OVR1."),
        QStringLiteral("ab-c"),
        QStringLiteral("."),
        QStringLiteral("Bearer"),
        QStringLiteral("Basic"),
        QStringLiteral("https://"),
        QStringLiteral("u:p@h"),
        QStringLiteral("@"),
        QStringLiteral("ABCD"),
        QStringLiteral("-"),
        QStringLiteral("2345"),
        QStringLiteral("X"),
        QStringLiteral("ç"),
        QStringLiteral("\u212A"),
        QStringLiteral("\u017F"),
        QStringLiteral("tok"),
        QStringLiteral("en"),
        QStringLiteral("sec"),
        QStringLiteral("ret"),
        QStringLiteral("9"),
        QStringLiteral("/"),
        QStringLiteral("code "),
        QStringLiteral("kodu: "),
        QStringLiteral("U67RREHPDYV4"),
        QStringLiteral("2ZN7 FT9A"),
        QStringLiteral("\x1B[1m"),
        QStringLiteral("OVRUN_"),
        QStringLiteral("ovhook-"),
        QStringLiteral("OVR1.c2lnbmF0dXJl"),
        QStringLiteral(" is "),
        QStringLiteral("Hunter2024"),
        QStringLiteral("zoJfHWrLHtTEz3@"),
        QStringLiteral(" @"),
        QStringLiteral("off"),
    };
    QRandomGenerator rng(20240601);
    QStringList lines;
    for (int i = 0; i < count; ++i) {
        QString line;
        const int n = 1 + int(rng.bounded(12));
        for (int k = 0; k < n; ++k)
            line += pieces[rng.bounded(int(pieces.size()))];
        lines << line;
    }
    return lines;
}

TEST(ReportRedaction, QuickChecksNeverSkipALineARuleWouldChange) {
    QStringList lines = generatedLines(20000);
    for (const Case& c : ruleCases)
        lines << u8(c.input);
    int changed = 0;
    for (const QString& line : lines) {
        const QString plain = PlainRules::apply(line);
        changed += plain != line;
        ASSERT_EQ(Report::redact(line, {}), plain) << line.toStdString();
    }
    EXPECT_GT(changed, 1000); // the generated lines do reach the rules
}

TEST(ReportRedaction, BigTextGivesTheSameLinesAsEachLineAlone) {
    const QStringList lines = generatedLines(4000);
    QStringList big, expected;
    const QString filler = QStringLiteral("2024-06-01T10:11:12Z INFO container orvantic-web-1 is healthy, "
                                          "pulling layer sha256:0123456789abcdef (12.5 MB)");
    const QString fillerRedacted = PlainRules::apply(filler);
    for (int i = 0; i < 150000; ++i) {
        const bool generated = i % 37 == 0;
        const QString& line = generated ? lines[(i / 37) % lines.size()] : filler;
        big << line;
        expected << (generated ? PlainRules::apply(line) : fillerRedacted);
    }
    EXPECT_EQ(Report::redact(big.join(QLatin1Char('\n')), {}), expected.join(QLatin1Char('\n')));
}

TEST(ReportMake, MessageCarriesTheFixInTheInterfaceLanguage) {
    const struct {
        Failure failure;
        Lang lang;
        const char* message;
    } cases[] = {
        {{QStringLiteral("Port busy"), QString(), QString()}, Lang::en, "Port busy"},
        {{QStringLiteral("Port busy"), QStringLiteral("free it"), QString()}, Lang::en, "Port busy\nFix: free it"},
        {{QStringLiteral("Port dolu"), QStringLiteral("boşaltın"), QString()}, Lang::tr, "Port dolu\nÇözüm: boşaltın"},
        {{QStringLiteral("bad --token abc"), QStringLiteral("use password=xyz"), QString()},
         Lang::en,
         "bad --token [redacted]\nFix: use password=[redacted]"},
    };
    for (const auto& c : cases) {
        const Report::Fields f = Report::make(c.failure, QString(), QString(), QString(), c.lang, {});
        EXPECT_EQ(f.message, u8(c.message)) << c.message;
        EXPECT_EQ(f.lang, c.lang);
    }
}

TEST(ReportMake, FillsEveryFieldAndRedactsAllButTheCode) {
    const Failure failure{QStringLiteral("Setup failed for hunter22"), QStringLiteral("retry"),
                          QStringLiteral("OV-1.3.0-L1191")};
    const QString output = QStringLiteral("==> [1] Checks\n\x1B[31mERROR: bad\x1B[0m\r\n"
                                          "ORVANTIC_ADMIN_PASSWORD=hunter22\nprogress 10%\rprogress 100%\n");
    const Report::Fields f =
        Report::make(failure, QStringLiteral("Step with hunter22"), output, QStringLiteral("1.3.0"), Lang::en,
                     {QStringLiteral("hunter22"), QStringLiteral("1191")});
    Report::Fields expected;
    expected.version = QStringLiteral("1.3.0");
    expected.step = QStringLiteral("Step with [redacted]");
    expected.code = QStringLiteral("OV-1.3.0-L1191");
    expected.message = QStringLiteral("Setup failed for [redacted]\nFix: retry");
    expected.logTail = QStringLiteral("==> [1] Checks\nERROR: bad\nORVANTIC_ADMIN_PASSWORD=[redacted]\n"
                                      "progress 10%progress 100%");
    EXPECT_EQ(f, expected);
    EXPECT_EQ(f.product, QStringLiteral("orvantic"));
    EXPECT_EQ(f.os, QStringLiteral("macos"));
    EXPECT_EQ(f.method, QStringLiteral("dmg"));
    EXPECT_FALSE(f.logTail.contains(QChar(0x1B)));
    EXPECT_FALSE(f.logTail.contains(QLatin1Char('\r')));
}

TEST(ReportMake, LogTailIsTheTailOfTheWholeRedactedOutput) {
    // make redacts only as much of the end as the tail needs; it must agree with redacting everything.
    const QString line = QStringLiteral("step --token abc ünïcødé ABCD-EFGH-JKMN \x1B[1mbold\x1B[0m\r");
    QString longLines, plainLines; // plainLines have no escape sequences, which would end an open command
    for (int i = 0; i < 4000; ++i) {
        longLines += line + QString::number(i) + QLatin1Char('\n');
        plainLines +=
            QStringLiteral("plain --token abc ABCD-EFGH-JKMN line\r") + QString::number(i) + QLatin1Char('\n');
    }
    const struct {
        const char* name;
        QString output;
    } cases[] = {
        {"many lines", longLines},
        {"many lines then blank ones", longLines + QString(200000, QLatin1Char('\n'))},
        {"blank lines with spaces", QString(70000, QLatin1Char(' ')) + QLatin1Char('\n') + longLines.left(30000)},
        {"leading blanks and a little text", QString(100000, QLatin1Char('\n')) + QStringLiteral("  x --token y  ")},
        {"one very long line", QString(100000, QLatin1Char('a')) + QStringLiteral(" password=zz")},
        {"long line after lines", longLines.left(20000) + QString(70000, QChar(0x00E7))},
        {"just over the tail", QString(15990, QLatin1Char('b')) + QStringLiteral("\n--token 0123456789")},
        // operating-system commands may run over lines; cleaning must see them whole
        {"open command over everything", QStringLiteral("\x1B]8;;") + plainLines +
                                             QStringLiteral("\x07"
                                                            "after")},
        {"open command ended by ESC backslash", plainLines + QStringLiteral("\x1B]0;title\n") + plainLines +
                                                    QStringLiteral("\x1B\\end\n") + plainLines.left(5000)},
        {"closed command among lines", plainLines + QStringLiteral("\x1B]0;title\x07\n") + plainLines},
        {"command never closed", plainLines.left(30000) + QStringLiteral("\x1B]0;x\n") + plainLines},
        {"BEL inside the lines", QStringLiteral("\x1B]0;x\n") + plainLines + QStringLiteral("\x07\n") + plainLines},
        {"colour then open command", longLines + QStringLiteral("\x1B]0;x\n") + plainLines + QStringLiteral("\x07z")},
        {"empty", QString()},
    };
    for (const auto& c : cases) {
        const QStringList known = {QStringLiteral("abc")};
        const Report::Fields f = Report::make({}, QString(), c.output, QString(), Lang::en, known);
        EXPECT_EQ(f.logTail, Report::tail(Report::redact(LogParser::strip(c.output), known), Report::maxTail))
            << c.name;
        EXPECT_LE(f.logTail.toUtf8().size(), 16000) << c.name; // a report carries at most 16,000 bytes of log
    }
}

// A block that spans lines and opens before the stretch of the output that make redacts (a private key cut off
// before its end, a YAML block scalar under a secret key) is taken in from its opening line: the tail is the tail
// of the whole redacted output. Its lines are long, so that a few hundred of them reach from before the stretch
// into the tail.
TEST(ReportMake, BlocksThatOpenBeforeTheRedactedStretchAreRedactedWhole) {
    const QString body =
        QStringLiteral("TUlJRXZRSUJBREFOQmdrcWhraUc5dzBCQVFFRkFBU0NCS2N3Z2dTakFnRUFBb0lCQVFDN1ZKVFV0OVVz").repeated(3);
    const QString yamlBody = QStringLiteral("    ") + body + QLatin1Char('\n');
    const QString filler = QStringLiteral("2024-06-01 INFO pulling layer 3f4e5d6c7b8a (12 MB)\n").repeated(2000);
    const struct {
        const char* name;
        QString output;
        bool bodyShown; // whether the body stays in the tail
    } cases[] = {
        {"key cut off before its end",
         filler + QStringLiteral("-----BEGIN PRIVATE KEY-----\n") + (body + QLatin1Char('\n')).repeated(350), false},
        {"YAML block under a secret key",
         filler + QStringLiteral("settings:\n  private_key: |\n") + yamlBody.repeated(350) +
             QStringLiteral("  port: 1\n"),
         false},
        {"colour sequences on the opening line",
         filler + QStringLiteral("\x1B[33m-----BEGIN PRIVATE KEY-----\x1B[0m\r\n") +
             (body + QLatin1Char('\n')).repeated(350),
         false},
        // stays: a block under another key, and a key block that ended before the stretch
        {"YAML block under another key",
         filler + QStringLiteral("script: |\n") + yamlBody.repeated(350) + QStringLiteral("done\n"), true},
        {"key block that ended long before",
         QStringLiteral("-----BEGIN PRIVATE KEY-----\nMIIE\n-----END PRIVATE KEY-----\n") + filler.repeated(3), false},
    };
    for (const auto& c : cases) {
        const Report::Fields f = Report::make({}, QString(), c.output, QString(), Lang::en, {});
        const QString whole = Report::tail(Report::redact(LogParser::strip(c.output), {}), Report::maxTail);
        EXPECT_EQ(f.logTail, whole) << c.name;
        EXPECT_EQ(f.logTail.contains(body), c.bodyShown) << c.name;
    }
}

} // namespace
