#include "Engine/LogParser.h"
#include "PlainRules.h"
#include "Report/Redaction.h"
#include "Report/ReportContents.h"
#include "TestSupport.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace {

using namespace Qt::StringLiterals;
using TestSupport::u8;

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

// A lone surrogate makes the regular expressions refuse a line; it must not hide the line's secret, nor the value
// on the line after a lone key. It comes out as U+FFFD in the lines that change.
TEST(ReportRedaction, ALoneSurrogateHidesNoSecret) {
    const QString lone = QString(QChar(0xDC00));
    const struct {
        const char* name;
        QString input;
        QString expected;
    } cases[] = {
        {"on the line of a key", u"password=x "_s + lone, u"password=[redacted] \uFFFD"_s},
        {"on the line of a lone key's value", u"password:\n  hunter22 "_s + lone, u"password:\n  [redacted] \uFFFD"_s},
        {"there, with decorations", u"• password:\n  • hunter22 "_s + lone, u"• password:\n  • [redacted] \uFFFD"_s},
        {"on a line without a secret", u"plain "_s + lone, u"plain "_s + lone},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Report::redact(c.input, {}), c.expected) << c.name;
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
    const QStringList lines = generatedLines(20000);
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
