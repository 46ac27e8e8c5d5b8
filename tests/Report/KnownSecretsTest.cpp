// The secrets given by value: found as plain text before the rules, in every normalisation form, across lines that a
// backslash continues, and never left in a report whatever surrounds them.
#include "Report/Redaction.h"
#include "Report/ReportContents.h"
#include "TestSupport.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace {

using namespace Qt::StringLiterals;
using TestSupport::u8;

} // namespace

TEST(KnownSecrets, RemovedAsPlainTextBeforeTheRules) {
    const struct {
        QStringList known;
        const char* input;
        const char* expected;
    } cases[] = {
        {{QStringLiteral("hunter2")}, "xhunter2y hunter2", "x[redacted]y [redacted]"},
        {{QStringLiteral("a")}, "banana", "b[redacted]n[redacted]n[redacted]"},
        {{QString(), QStringLiteral("pw")}, "pw and pw", "[redacted] and [redacted]"},
        {{QString()}, "nothing here", "nothing here"},
        {{QStringLiteral("Secret1")}, "secret1 stays", "secret1 stays"},
        {{QStringLiteral("ABCD")}, "ABCD-EFGH-JKMN", "[redacted]-EFGH-JKMN"},
        {{QStringLiteral("p.a*ss")}, "p.a*ss pXass", "[redacted] pXass"},
        // a later secret is never looked for inside the mark of an earlier one
        {{QStringLiteral("ab"), QStringLiteral("]")}, "ab", "[redacted]"},
        {{QStringLiteral("şifrem")}, "şifremşifrem", "[redacted][redacted]"},
        {{QStringLiteral("ab\ncd")}, "ab\ncd\nxcdx", "[redacted]\n[redacted]\nx[redacted]x"},
        // a line of a private-key block keeps no known secret beside the key's body
        {{QStringLiteral("K7QM-2XWP")},
         "K7QM-2XWP MIIEvQIBADAN\n-----END PRIVATE KEY-----",
         "[redacted] [redacted]\n-----END PRIVATE KEY-----"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Report::redact(u8(c.input), c.known), u8(c.expected)) << c.input;
}

TEST(KnownSecrets, OverlappingNormalisedAndContinuedAcrossLines) {
    const struct {
        QStringList known;
        const char* input;
        const char* expected;
    } cases[] = {
        {{u"pass"_s, u"password1"_s}, "x password1 y pass", "x [redacted] y [redacted]"},
        {{u"abc"_s, u"bcd"_s}, "abcd", "[redacted]"},
        {{u"aa"_s}, "aaa", "[redacted]"},
        // the composed and the decomposed form of the same secret
        {{QString::fromUtf8("şifreç")}, "s\u0327ifrec\u0327 ok", "[redacted] ok"},
        {{QString::fromUtf8("s\u0327ifre")}, "şifre ok", "[redacted] ok"},
        {{QString::fromUtf8("Ｈunter2")}, "Hunter2", "[redacted]"},
        // split over lines that a backslash continues: each line's piece goes, the backslash stays
        {{u"O0MOEqMq"_s}, "echo O0MO\\\nEqMq", "echo [redacted]\\\n[redacted]"},
        {{u"O0MOEqMq"_s}, "x O0\\\r\nMOE\\\nqMq y\nO0MO", "x [redacted]\\\r\n[redacted]\\\n[redacted] y\nO0MO"},
        {{u"O0MOEqMq"_s}, "echo O0MO\\\nEqMq\\\nO0MOEqMq", "echo [redacted]\\\n[redacted]\\\n[redacted]"},
        // stays: a plain line break does not continue a line
        {{u"O0MOEqMq"_s}, "echo O0MO\nEqMq", "echo O0MO\nEqMq"},
        {{u"O0MOEqMq"_s}, "echo O0MO\\ EqMq", "echo O0MO\\ EqMq"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Report::redact(u8(c.input), c.known), u8(c.expected)) << c.input;
}

TEST(KnownSecrets, WithLineBreaksCannotBlowUpTheReport) {
    // 35 characters whose pieces are single letters, each of them also a letter of the mark.
    const QString secret = QStringLiteral("r\ne\nd\na\nc\nt\ne\nd\n[\n]\nr\ne\nd\na\nc\nt\ne\nd\n");
    const QString line = QStringLiteral("redacted [redacted] red act ed x y z 123");
    const QString out = Report::redact(line, {secret});
    EXPECT_LE(out.size(), 10 * line.size());
    QString rest = out;
    rest.remove(u"[redacted]"_s);
    EXPECT_EQ(rest, u"     x y z 123"_s);
}

// A known secret never survives Report::make, whatever surrounds it: random text around it (some of it close to
// what the rules look for), escape sequences and carriage returns around and inside it, at random places in a log
// long enough that make redacts only its end.
TEST(KnownSecrets, NeverSurviveMake) {
    QRandomGenerator rng(7);
    const QStringList noise = {u"--token "_s, u"password: "_s, u"\x1B[31m"_s, u"\x1B[0m"_s, u"\r"_s,
                               u"\n"_s,       u" "_s,          u"\""_s,       u"ş"_s,       u"https://u:"_s,
                               u"@h "_s,      u"[redacted]"_s, u"ab"_s,       u"-"_s,       u"\x1B]0;t\x07"_s};
    const QString alphabet =
        QStringLiteral("abcdefghijkmnopqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789şğüİı!$%&*+,.:;=?@");
    const QString filler = QStringLiteral("2024-06-01 INFO pulling layer 3f4e5d6c7b8a (12 MB)\n").repeated(3000);
    for (int round = 0; round < 300; ++round) {
        QString secret;
        const int length = 4 + int(rng.bounded(20));
        for (int k = 0; k < length; ++k)
            secret += alphabet[rng.bounded(int(alphabet.size()))];
        auto randomText = [&] {
            QString t;
            for (int k = int(rng.bounded(8)); k > 0; --k)
                t += noise[rng.bounded(int(noise.size()))];
            return t;
        };
        // the secret as the log holds it: whole, or cut by an escape sequence that cleaning removes
        QString written = secret;
        if (rng.bounded(2) == 0)
            written.insert(1 + rng.bounded(secret.size() - 1), rng.bounded(2) ? u"\x1B[1m"_s : u"\r"_s);
        QString output = filler.left(rng.bounded(int(filler.size()))) + randomText() + written + randomText();
        if (rng.bounded(2) == 0)
            output += filler.left(rng.bounded(70000));
        const Report::Fields f = Report::make({randomText() + secret, secret, QString()}, secret + randomText(), output,
                                              QString(), Lang::en, {secret});
        ASSERT_FALSE(f.logTail.contains(secret)) << round << " " << secret.toStdString();
        ASSERT_FALSE(f.message.contains(secret)) << round;
        ASSERT_FALSE(f.step.contains(secret)) << round;
    }
}
