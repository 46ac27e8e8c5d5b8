/*
 * Checks the reading of a script's output: removing terminal sequences, recognising step headings
 * and extracting the failure to report. Tables fix the rules case by case. Two randomised tests
 * then compare the fast paths with slower, simpler ones: strip with repeated regular expressions,
 * and reading a failure from bytes line by line with parsing the decoded text. Both use fixed
 * seeds, so a mismatch comes back on the next run.
 */
#include "Engine/LogParser.h"

#include <gtest/gtest.h>

#include <iterator>
#include <random>

namespace {
// Lets the tables write ^ for the escape character, which means that no row can contain a real
// caret.
QString esc(const char* s) {
    return QString::fromUtf8(s).replace(QLatin1Char('^'), QChar(0x1B));
}
} // namespace

// Colours, window titles and link wrappers go, while a link's text stays. A carriage return is
// deleted, not obeyed, so 10%, 20% and 30% end up side by side. Other escapes, such as the
// character set switch, are kept. In the nested rows one removal completes another: ESC ESC[0m [1m
// loses its middle, and the ESC and [1m that now touch form a sequence which goes as well.
TEST(LogParser, Strip) {
    const struct {
        QString in;
        QString out;
    } cases[] = {
        {esc("^[32mok^[0m"), QStringLiteral("ok")},
        {esc("^]0;title\aafter"), QStringLiteral("after")},
        {esc("^]8;;http://x^\\link^]8;;^\\"), QStringLiteral("link")},
        {QStringLiteral("10%\r20%\r30%"), QStringLiteral("10%20%30%")},
        {esc("^[1;31mERROR: x^[0m\r"), QStringLiteral("ERROR: x")},
        {esc("keep ^(B other \x01 controls"), esc("keep ^(B other \x01 controls")},
        {QStringLiteral("plain"), QStringLiteral("plain")},
        // Sequences that come together once others are gone: cleaning once leaves nothing to clean.
        {esc("^\r[31mred"), QStringLiteral("red")},
        {esc("^^[0m[1mbold"), QStringLiteral("bold")},
        {esc("^]ti^[mtle\aafter"), QStringLiteral("after")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in.toStdString());
        EXPECT_EQ(LogParser::strip(c.in), c.out) << c.in.toStdString();
    }
}

TEST(LogParser, Step) {
    using Count = LogParser::StepCount;
    // A heading is ==> and one space, then an optional counter in brackets, then a title that must
    // not be empty. One space is taken after the arrow, so a second one stays in the title, but
    // after a counter spaces are trimmed, Unicode ones included. A bracket that never closes, or
    // that comes later in the line, belongs to the title.
    const struct {
        QString line;
        std::optional<QString> title;
        // Set when both numbers are plain ASCII digits from 1 to 9999 and the step is not past the
        // total: [0012/0100] gives 12 of 100, while [8/7] and [10000/10000] give a title without a
        // count.
        std::optional<Count> count;
    } cases[] = {
        {QStringLiteral("==> [3] Pulling images"), QStringLiteral("Pulling images"), std::nullopt},
        {QStringLiteral("==> [1] Checks"), QStringLiteral("Checks"), std::nullopt},
        {QStringLiteral("==> Copying the files: /Users/you/orvantic"),
         QStringLiteral("Copying the files: /Users/you/orvantic"), std::nullopt},
        {esc("^[1m==> [2] Settings^[0m"), QStringLiteral("Settings"), std::nullopt},
        {QStringLiteral("   ==> [4] Indented"), QStringLiteral("Indented"), std::nullopt},
        {QStringLiteral("==>x"), std::nullopt, std::nullopt},
        {QStringLiteral("==>    "), std::nullopt, std::nullopt},
        {QStringLiteral("==> [2]"), std::nullopt, std::nullopt},
        {QStringLiteral("==> [2]   "), std::nullopt, std::nullopt},
        {QStringLiteral("==> [x"), QStringLiteral("[x"), std::nullopt},
        {QStringLiteral("==>  x"), QStringLiteral(" x"), std::nullopt},
        {QStringLiteral("==> [5]\u00A0Ayarlar\u2003"), QStringLiteral("Ayarlar"), std::nullopt},
        {QStringLiteral("plain output"), std::nullopt, std::nullopt},
        // A counter with the run's number of steps: the title as with [k], and the count.
        {QStringLiteral("==> [3/7] Pulling images"), QStringLiteral("Pulling images"), Count{3, 7}},
        {esc("^[1m==> [1/6] Docker denetleniyor^[0m"), QStringLiteral("Docker denetleniyor"), Count{1, 6}},
        {QStringLiteral("==> [7/7] Done"), QStringLiteral("Done"), Count{7, 7}},
        {QStringLiteral("==> [1/1]Alone"), QStringLiteral("Alone"), Count{1, 1}},
        {QStringLiteral("==> [0012/0100] Padded"), QStringLiteral("Padded"), Count{12, 100}},
        {QStringLiteral("==> [9999/9999] Most"), QStringLiteral("Most"), Count{9999, 9999}},
        {QStringLiteral("==> [2/7]"), std::nullopt, std::nullopt},
        // Counters that count nothing: still counters, so the title is what follows them.
        {QStringLiteral("==> [8/7] Past the end"), QStringLiteral("Past the end"), std::nullopt},
        {QStringLiteral("==> [0/7] Zero"), QStringLiteral("Zero"), std::nullopt},
        {QStringLiteral("==> [3/0] No total"), QStringLiteral("No total"), std::nullopt},
        {QStringLiteral("==> [3/] Empty"), QStringLiteral("Empty"), std::nullopt},
        {QStringLiteral("==> [/7] Empty"), QStringLiteral("Empty"), std::nullopt},
        {QStringLiteral("==> [ 3/7] Spaced"), QStringLiteral("Spaced"), std::nullopt},
        {QStringLiteral("==> [3/7/9] Three"), QStringLiteral("Three"), std::nullopt},
        {QStringLiteral("==> [-1/7] Negative"), QStringLiteral("Negative"), std::nullopt},
        {QStringLiteral("==> [10000/10000] Too long"), QStringLiteral("Too long"), std::nullopt},
        {QStringLiteral("==> [\u0663/\u0667] Other digits"), QStringLiteral("Other digits"), std::nullopt},
        {QStringLiteral("==> [3/7 Unclosed"), QStringLiteral("[3/7 Unclosed"), std::nullopt},
        {QStringLiteral("==> Step [3/7] later"), QStringLiteral("Step [3/7] later"), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        // step returns the title alone and heading adds the count, so the two must agree on what
        // is a heading and on its title.
        EXPECT_EQ(LogParser::step(c.line), c.title);
        const std::optional<LogParser::Step> heading = LogParser::heading(c.line);
        EXPECT_EQ(heading.has_value(), c.title.has_value());
        if (heading) {
            EXPECT_EQ(heading->title, *c.title);
            EXPECT_EQ(heading->count, c.count);
        }
    }
}

// An error prefix counts at the very start of the cleaned line and in capitals; a fix line may be
// indented. A new error line clears the fix and code found before it, which is why the second
// block ends up without f1. Within one block a later fix or code replaces the earlier one, but of
// two codes on the same line the first is taken.
TEST(LogParser, Failure) {
    const struct {
        const char* name;
        QString output;
        // The parts are message, fix and code, in that order. A part that was not found stays
        // empty, and an error line with no message is still a failure.
        std::optional<Failure> expected;
    } cases[] = {
        {"none", QStringLiteral("Fix: x\nOV-1.0-L1\nall fine\n"), std::nullopt},
        {"turkish block",
         QStringLiteral("==> [1] Ön kontroller\nHATA: Docker Desktop çalışmıyor.\nÇözüm: Docker Desktop'u açın\n"
                        "kod OV-1.3.0-L1191\n"),
         Failure{QStringLiteral("Docker Desktop çalışmıyor."), QStringLiteral("Docker Desktop'u açın"),
                 QStringLiteral("OV-1.3.0-L1191")}},
        {"code on the error line", QStringLiteral("ERROR: port busy (OV-1.3.0-L1191)"),
         Failure{QStringLiteral("port busy (OV-1.3.0-L1191)"), {}, QStringLiteral("OV-1.3.0-L1191")}},
        {"fix before error ignored", QStringLiteral("Fix: early\nERROR: late"),
         Failure{QStringLiteral("late"), {}, {}}},
        {"second block wins",
         QStringLiteral("ERROR: one\nFix: f1\nOV-1-L1\nERROR: two\nOV-2.0-rc.1+b-L22 then OV-9-L9\n"),
         Failure{QStringLiteral("two"), {}, QStringLiteral("OV-2.0-rc.1+b-L22")}},
        {"later fix and code replace", QStringLiteral("HATA: x\nÇözüm: a\nFix: b\nOV-1-L1\nOV-1-L2\nno code here\n"),
         Failure{QStringLiteral("x"), QStringLiteral("b"), QStringLiteral("OV-1-L2")}},
        {"not error lines", QStringLiteral("error: x\n[ERROR] x\n ERROR:x\n"), std::nullopt},
        {"carriage return and colour", esc("\r^[31mERROR: x^[0m\n  Fix: y  \n"),
         Failure{QStringLiteral("x"), QStringLiteral("y"), {}}},
        {"empty message", QStringLiteral("ERROR: \nFix: do this"), Failure{{}, QStringLiteral("do this"), {}}},
        {"glued after a carriage return", esc("50%\rERROR: x"), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LogParser::failure(c.output), c.expected);
    }
}

// The cleaning is hand-written for speed; it must remove exactly what the three replacements would — every OSC
// sequence, then every control sequence of what is left, then every carriage return — repeated until they find
// nothing more, so that cleaning a cleaned line changes nothing.
TEST(LogParser, StripEqualsTheThreeReplacementsUntilNothingChanges) {
    // The body may hold neither ESC nor BEL, so a title with a colour sequence inside does not
    // match until a pass has removed the colour.
    const QRegularExpression osc(QStringLiteral("\\x1B\\][^\\x1B\\x07]*(\\x1B\\\\|\\x07)"));
    const QRegularExpression csi(QStringLiteral("\\x1B\\[[0-9;]*[A-Za-z]"));
    const auto reference = [&](QString s) {
        // Each pass can just shorten the text, so the loop ends. An empty string equals the null
        // one it starts with and skips the loop.
        for (QString before; before != s;) {
            before = s;
            s.remove(osc);
            s.remove(csi);
            s.remove(QChar(0x0D));
        }
        return s;
    };
    // The characters that build sequences appear several times, so that whole, broken and nested
    // ones turn up often in short strings; an even choice from all characters would rarely form
    // any.
    const QString alphabet = QStringLiteral("\x1B\x1B\x1B[[]]\x07\\\r19;;mmAz x\n");
    quint32 seed = 12345;
    // Unsigned arithmetic wraps by definition, so the series is the same on each platform. The
    // upper bits are used because the low bits of such a generator repeat quickly. The first draw
    // is 21468, which makes the first string 21468 % 24 = 12 characters long.
    const auto next = [&] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7fff;
    };
    for (int round = 0; round < 20000; ++round) {
        QString s;
        const int length = int(next() % 24);
        for (int i = 0; i < length; ++i)
            s += alphabet[int(next() % alphabet.size())];
        const QString cleaned = LogParser::strip(s);
        ASSERT_EQ(cleaned, reference(s)) << QString(s).replace(QChar(0x1B), QLatin1Char('^')).toStdString();
        // Cleaning twice must equal cleaning once, so that a line already cleaned can be passed in
        // again without harm. The message shows ESC as ^ to keep it readable.
        ASSERT_EQ(LogParser::strip(cleaned), cleaned)
            << QString(s).replace(QChar(0x1B), QLatin1Char('^')).toStdString();
    }
}

// Read line by line from the script's bytes, the failure is the one the whole output gives: also for lines that the
// byte reading passes over unread (plain ASCII) next to lines it decodes (escape sequences, carriage returns, bytes
// from 0x80 on, Unicode spaces before a prefix), in random mixtures of prefixes, codes and such bytes.
TEST(LogParser, FailureReadFromTheBytesLineByLineIsTheWholeOutputsFailure) {
    // Besides whole prefixes and codes there are halves, such as ERR and OR:, that make a prefix
    // when they meet. With a colour sequence or a carriage return between them they do so after
    // cleaning, a case that a search of the raw bytes would miss. The byte 0xff is not valid
    // UTF-8, and the line break is listed twice to get more lines.
    const QByteArray pieces[] = {"ERROR: ",
                                 "ERROR:",
                                 "HATA: ",
                                 "Fix: ",
                                 "\xc3\x87\xc3\xb6z\xc3\xbcm: ",
                                 "OV-1.2-L3",
                                 "OV-",
                                 "-L9",
                                 "ERR",
                                 "OR: ",
                                 " ",
                                 "\t",
                                 "\xc2\xa0",
                                 "\xe2\x80\x83",
                                 "\x1b[31m",
                                 "\x1b]0;t\x07",
                                 "\r",
                                 "\n",
                                 "\n",
                                 "x",
                                 "\xff",
                                 "\xef\xbb\xbf",
                                 "Fi",
                                 "x: ",
                                 "\xc3\x87\xc3\xb6",
                                 "z\xc3\xbcm: ",
                                 "O",
                                 "V-1-L2"};
    // The standard fixes this generator's output for a given seed. Taking the remainder directly
    // keeps the choices equal everywhere, which the library's distributions do not promise.
    std::mt19937 random(11);
    for (int round = 0; round < 20000; ++round) {
        QByteArray output;
        // From 0 to 11 pieces. With none, split still yields one empty line, so readLine is called
        // on that as well.
        const int count = int(random() % 12);
        for (int i = 0; i < count; ++i)
            output += pieces[random() % std::size(pieces)];
        // Carries the failure from line to line: readLine updates it in place, so it has to start
        // empty for each output.
        std::optional<Failure> streamed;
        QStringList decoded;
        for (const QByteArray& line : output.split('\n')) {
            LogParser::readLine(streamed, QByteArrayView(line));
            // Decoded line by line, just as readLine meets the bytes. Decoding the whole output at
            // once could treat a byte order mark at the start of a later line differently, and the
            // two sides would then differ for a reason that has nothing to do with the parser.
            decoded << QString::fromUtf8(line);
        }
        ASSERT_EQ(streamed, LogParser::failure(decoded.join(QLatin1Char('\n'))))
            << QString::fromUtf8(output).replace(QChar(0x1B), QLatin1Char('^')).toStdString();
    }
}
