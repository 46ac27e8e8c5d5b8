#include "LogParser.h"

#include "Util/Text.h"

#include <QStringView>

#include <algorithm>

namespace LogParser {

namespace {

constexpr char16_t ESC = 0x1B, BEL = 0x07, CR = 0x0D;

bool isCsiParameter(QChar c) {
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char(';');
}

bool isLetter(QChar c) {
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

// The start of the sequence that the last character of out[0, len) ends, or len when it ends none: a control
// sequence ESC [ [0-9;]* [A-Za-z], or an operating-system command ESC ] {not ESC or BEL}* (ESC \ | BEL).
qsizetype sequenceEndingAt(const QChar* out, qsizetype len) {
    const QChar last = out[len - 1];
    if (isLetter(last)) {
        qsizetype j = len - 2;
        while (j >= 0 && isCsiParameter(out[j]))
            --j;
        return (j >= 1 && out[j] == QLatin1Char('[') && out[j - 1].unicode() == ESC) ? j - 1 : len;
    }
    qsizetype bodyEnd; // one past the command's body
    if (last.unicode() == BEL)
        bodyEnd = len - 1;
    else if (last == QLatin1Char('\\') && len >= 2 && out[len - 2].unicode() == ESC)
        bodyEnd = len - 2;
    else
        return len;
    qsizetype k = bodyEnd - 1;
    while (k >= 0 && out[k].unicode() != ESC && out[k].unicode() != BEL)
        --k;
    // out[k] opens the command only as ESC followed by "]", which the body then starts with.
    return (k >= 0 && out[k].unicode() == ESC && k + 1 < bodyEnd && out[k + 1] == QLatin1Char(']')) ? k : len;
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

    // Characters are kept one by one; whenever the kept text ends a sequence, the sequence goes. Taking a sequence
    // out can bring an ESC next to what completes another one (as can a CR between them), and that one goes too
    // when it completes, so nothing the result holds is a sequence or a CR and cleaning it again changes nothing.
    QString out(n, Qt::Uninitialized);
    QChar* o = out.data();
    std::copy(s, s + first, o);
    qsizetype len = first;
    for (qsizetype i = first; i < n; ++i) {
        if (s[i].unicode() == CR)
            continue;
        o[len++] = s[i];
        len = sequenceEndingAt(o, len);
    }
    out.truncate(len);
    return out;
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
