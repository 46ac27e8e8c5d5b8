#include "LogParser.h"

#include <QStringView>

namespace LogParser {

namespace {

const QRegularExpression& oscPattern() {
    static const QRegularExpression re(QStringLiteral("\\x1B\\][^\\x1B\\x07]*(\\x1B\\\\|\\x07)"));
    return re;
}

const QRegularExpression& csiPattern() {
    static const QRegularExpression re(QStringLiteral("\\x1B\\[[0-9;]*[A-Za-z]"));
    return re;
}

bool isUnicodeSpace(QChar c) {
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

// Trims spaces, tabs and other Unicode space separators (not line breaks).
QStringView trimSpaces(QStringView s) {
    qsizetype b = 0, e = s.size();
    while (b < e && isUnicodeSpace(s[b]))
        ++b;
    while (e > b && isUnicodeSpace(s[e - 1]))
        --e;
    return s.mid(b, e - b);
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
    // Lines without ESC or CR — nearly all of them — skip the regular expressions.
    bool hasEsc = false, hasCR = false;
    for (QChar c : line) {
        if (c.unicode() == 0x1B)
            hasEsc = true;
        else if (c.unicode() == 0x0D)
            hasCR = true;
    }
    if (!hasEsc && !hasCR)
        return line;
    QString out = line;
    if (hasEsc) {
        out.remove(oscPattern());
        out.remove(csiPattern());
    }
    if (hasCR)
        out.remove(QChar(0x0D));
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
            s = trimSpaces(s.mid(close + 1));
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
        const QStringView t = trimSpaces(cleaned);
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
