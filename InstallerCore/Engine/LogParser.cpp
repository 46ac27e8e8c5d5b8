#include "LogParser.h"

#include "Util/Text.h"

#include <QStringView>

namespace LogParser {

namespace {

constexpr char16_t ESC = 0x1B, BEL = 0x07, CR = 0x0D;

// Length of an operating-system command at i — ESC ] {not ESC or BEL}* (ESC \ | BEL) — or 0 when none starts there.
qsizetype oscLength(const QChar* s, qsizetype i, qsizetype n) {
    if (i + 1 >= n || s[i].unicode() != ESC || s[i + 1] != QLatin1Char(']'))
        return 0;
    for (qsizetype j = i + 2; j < n; ++j) {
        const char16_t c = s[j].unicode();
        if (c == BEL)
            return j + 1 - i;
        if (c == ESC)
            return (j + 1 < n && s[j + 1] == QLatin1Char('\\')) ? j + 2 - i : 0;
    }
    return 0;
}

// Length of a control sequence at i — ESC [ [0-9;]* [A-Za-z] — or 0 when none starts there.
qsizetype csiLength(const QChar* s, qsizetype i, qsizetype n) {
    if (i + 1 >= n || s[i].unicode() != ESC || s[i + 1] != QLatin1Char('['))
        return 0;
    qsizetype j = i + 2;
    while (j < n && ((s[j] >= QLatin1Char('0') && s[j] <= QLatin1Char('9')) || s[j] == QLatin1Char(';')))
        ++j;
    if (j < n && ((s[j] >= QLatin1Char('a') && s[j] <= QLatin1Char('z')) ||
                  (s[j] >= QLatin1Char('A') && s[j] <= QLatin1Char('Z'))))
        return j + 1 - i;
    return 0;
}

// The text without the runs that lengthAt finds, scanning from `from` on; lengthAt answers 0 where none starts.
template <typename LengthAt> QString removeMatches(const QString& text, qsizetype from, LengthAt lengthAt) {
    const QChar* t = text.constData();
    const qsizetype m = text.size();
    QString out;
    out.reserve(m);
    qsizetype copied = 0;
    for (qsizetype i = from; i < m;) {
        const qsizetype len = lengthAt(t, i, m);
        if (len == 0) {
            ++i;
            continue;
        }
        out.append(t + copied, i - copied);
        i += len;
        copied = i;
    }
    out.append(t + copied, m - copied);
    return out;
}

// The text after an error prefix, or absent when the line is no error line.
std::optional<QString> afterErrorPrefix(QStringView t, const QString& prefix) {
    if (t.startsWith(prefix))
        return t.mid(prefix.size()).toString();
    if (t == QStringView(prefix).chopped(1))
        return QString();
    return std::nullopt;
}

} // namespace

const QRegularExpression& codePattern() {
    static const QRegularExpression re(QStringLiteral("OV-[A-Za-z0-9._+-]+-L[0-9]+"));
    return re;
}

QString strip(const QString& line) {
    // Most lines hold neither ESC nor CR: hand them back without a copy.
    const QChar* s = line.constData();
    const qsizetype n = line.size();
    qsizetype first = 0;
    while (first < n && s[first].unicode() != ESC && s[first].unicode() != CR)
        ++first;
    if (first == n)
        return line;

    // Removing the OSC sequences first can join an ESC with a following "[…m" into a control sequence, so they go
    // in a pass of their own; control sequences and carriage returns then go in one more (a CR inside "ESC[" keeps
    // the sequence from matching, exactly as removing CRs last would).
    const QString withoutOsc = line.indexOf(QLatin1Char(']'), first) >= 0
                                   ? removeMatches(line, first,
                                                   [](const QChar* t, qsizetype i, qsizetype m) {
                                                       return t[i].unicode() == ESC ? oscLength(t, i, m) : 0;
                                                   })
                                   : line;
    return removeMatches(withoutOsc, 0, [](const QChar* t, qsizetype i, qsizetype m) -> qsizetype {
        const char16_t c = t[i].unicode();
        return c == CR ? 1 : c == ESC ? csiLength(t, i, m) : 0;
    });
}

std::optional<QString> step(const QString& line) {
    const QString t = strip(line).trimmed();
    if (!t.startsWith(QLatin1String("==> ")))
        return std::nullopt;
    QStringView s = QStringView(t).mid(4);
    if (s.startsWith(QLatin1Char('['))) {
        const qsizetype close = s.indexOf(QLatin1Char(']'));
        if (close >= 0)
            s = Text::trimSpaces(s.mid(close + 1));
    }
    if (s.isEmpty())
        return std::nullopt;
    return s.toString();
}

std::optional<Failure> failure(const QString& output) {
    std::optional<Failure> current;
    const QString errTR = QStringLiteral("HATA: "), errEN = QStringLiteral("ERROR: ");
    const QString fixTR = QStringLiteral("Çözüm: "), fixEN = QStringLiteral("Fix: ");
    for (QStringView raw : QStringView(output).split(QLatin1Char('\n'))) {
        const QString cleaned = strip(raw.toString());
        const QStringView t = Text::trimSpaces(cleaned);
        // A bare "ERROR:" loses its space to the trimming; it still opens a failure, with an empty message.
        if (const auto message = afterErrorPrefix(t, errTR))
            current = Failure{*message, {}, {}};
        if (const auto message = afterErrorPrefix(t, errEN))
            current = Failure{*message, {}, {}};
        if (!current)
            continue;
        if (t.startsWith(fixTR))
            current->fix = t.mid(fixTR.size()).toString();
        if (t.startsWith(fixEN))
            current->fix = t.mid(fixEN.size()).toString();
        if (t.contains(QLatin1String("OV-"))) {
            const QRegularExpressionMatch m = codePattern().match(t);
            if (m.hasMatch())
                current->code = m.captured(0);
        }
    }
    return current;
}

} // namespace LogParser
