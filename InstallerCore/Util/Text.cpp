/*
 * Stateless helpers that trim text, fold it into one line and quote it as a shell word.
 */
#include "Text.h"

#include <QRegularExpression>

#include <algorithm>

namespace Text {

// A no-break space counts, a line feed does not, so trimSpaces keeps line breaks.
bool isSpace(QChar c) {
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

// The result points into the caller's characters and is valid only as long as they are.
QStringView trimSpaces(QStringView text) {
    qsizetype begin = 0, end = text.size();
    while (begin < end && isSpace(text[begin]))
        ++begin;
    while (end > begin && isSpace(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

QString oneLine(const QString& text) {
    const auto isBreak = [](QChar c) {
        return c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar(0x85) || c == QChar(0x2028) ||
               c == QChar(0x2029);
    };
    if (std::none_of(text.cbegin(), text.cend(), isBreak))
        return text;
    QString out;
    out.reserve(text.size());
    qsizetype start = 0;
    // Goes one step past the end to flush the last piece; empty pieces are dropped, so "a\r\n\nb"
    // gives "a; b".
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !isBreak(text[i]))
            continue;
        if (i > start) {
            if (!out.isEmpty())
                out += QLatin1String("; ");
            out += QStringView(text).mid(start, i - start);
        }
        start = i + 1;
    }
    return out;
}

QString shellQuote(const QString& word) {
    static const QRegularExpression safe(QStringLiteral("^[A-Za-z0-9_./:@%+=,-]+$"));
    if (safe.match(word).hasMatch())
        return word;
    // A single quote cannot stand inside single quotes, so each one closes, escapes and reopens:
    // it's becomes 'it'\''s'.
    QString quoted = word;
    quoted.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

} // namespace Text
