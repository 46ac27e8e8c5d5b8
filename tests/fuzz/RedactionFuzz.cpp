// Report redaction: the line rules' pre-checks never change what a line becomes, and a known secret never survives
// into the report.
//
// Every line of the input is run through the line rules with their pre-checks and without. For the known secret the
// input is "<secret>\n<text>". The secret is kept to 8-64 characters of upper-case letters, digits and a few signs,
// so it shares no character with the "[redacted]" marks and cannot be spelt by a mark and its neighbours. It is also
// looked for split over two lines that a backslash continues.
#include "FuzzSupport.h"
#include "Report/LineRules.h"
#include "Report/Redaction.h"

namespace {

bool secretLike(const QString& s) {
    if (s.size() < 8 || s.size() > 64)
        return false;
    for (QChar c : s)
        if (!((c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
              QStringView(u"!#%&*+,-/=?^").contains(c)))
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString input = Fuzz::text(data, size);
    for (QStringView line : QStringView(input).split(u'\n')) {
        using namespace Report::LineRules;
        FUZZ_CHECK(apply(line, candidates(line)) == applyEveryRule(line));
    }

    const qsizetype newline = input.indexOf(QLatin1Char('\n'));
    if (newline < 0)
        return 0;
    const QString secret = input.left(newline);
    const QString text = input.mid(newline + 1);
    if (!secretLike(secret))
        return 0;

    const QString once = Report::redact(text, {secret});
    FUZZ_CHECK(!once.contains(secret));
    // However often the secret is written, and next to whatever.
    const QString crowded = secret + text + secret + secret + QLatin1Char('\n') + text.left(text.size() / 2) + secret;
    FUZZ_CHECK(!Report::redact(crowded, {secret}).contains(secret));
    // Other known entries change nothing about it.
    FUZZ_CHECK(!Report::redact(text, {QString(), text.left(5), secret}).contains(secret));
    // Split over lines that a backslash continues, it is not put together again by joining them.
    const qsizetype cut = 1 + qsizetype(size % std::size_t(secret.size() - 1));
    const QString split = text + secret.left(cut) + QStringLiteral("\\\n") + secret.mid(cut) + text;
    FUZZ_CHECK(!Report::redact(split, {secret}).remove(QStringLiteral("\\\n")).contains(secret));
    return 0;
}
