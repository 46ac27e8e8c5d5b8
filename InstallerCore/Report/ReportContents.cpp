// What a failure report holds: the record, the cut-down log and the JSON text.
#include "Report/ReportContents.h"

#include "Engine/LogParser.h"
#include "Platform/Platform.h"
#include "Report/Redaction.h"
#include "Report/SecretBlocks.h"

namespace Report {

namespace {

// UTF-8 size of the code point that ends at s[i] (i is its last code unit); sets start to its first code unit.
// A lone surrogate counts as the replacement character it becomes in UTF-8.
inline int utf8SizeEndingAt(QStringView s, qsizetype i, qsizetype& start) {
    const char16_t c = s[i].unicode();
    start = i;
    if (c < 0x80)
        return 1;
    if (c < 0x800)
        return 2;
    if (QChar::isLowSurrogate(c) && i > 0 && QChar::isHighSurrogate(s[i - 1].unicode())) {
        start = i - 1;
        return 4;
    }
    return 3;
}

// Index of the first code unit of the longest ending of s whose UTF-8 form has at most max bytes; 0 when the
// whole of s fits.
qsizetype fittingStart(QStringView s, qsizetype max, bool& whole) {
    qsizetype bytes = 0;
    qsizetype i = s.size() - 1;
    while (i >= 0) {
        qsizetype start = i;
        const int size = utf8SizeEndingAt(s, i, start);
        if (bytes + size > max) {
            whole = false;
            return i + 1;
        }
        bytes += size;
        i = start - 1;
    }
    whole = true;
    return 0;
}

// More than max bytes of UTF-8 in s.
bool exceeds(QStringView s, qsizetype max) {
    bool whole = true;
    fittingStart(s, max, whole);
    return !whole;
}

// The start of the line that holds position i.
qsizetype lineStart(QStringView s, qsizetype i) {
    return i <= 0 ? 0 : s.lastIndexOf(u'\n', i) + 1;
}

// Whether the output can be cleaned from the line start p on by itself, with the same result as the end of the
// cleaned whole. Cleaning removes escape sequences and carriage returns; all but one kind stay inside a line. An
// operating-system command (ESC, "]", text, then BEL or ESC and a backslash) may run over line feeds, and it
// crosses p only when it is the last ESC before p and no BEL lies between it and p.
bool cleanCutAt(QStringView raw, qsizetype p) {
    if (p <= 0)
        return true;
    const qsizetype esc = raw.lastIndexOf(QChar(0x1B), p - 1);
    if (esc < 0 || raw[esc + 1] != u']') // raw[p - 1] is a line feed, so esc + 1 < p
        return true;
    return raw.mid(esc + 2, p - esc - 2).contains(QChar(0x07));
}

// How far before the stretch of the log that the report redacts a block may open and still be followed into it.
constexpr int blockLookBack = 400;

// The start of the earliest line, among the blockLookBack lines before the line start p, that opens a block running
// on over the following lines (a private key, a YAML block scalar under a secret key, a secret key whose value is on
// the next line), so that redaction from there sees the block whole; p when there is none. Each line is cleaned on
// its own for the test.
qsizetype blockOpeningBefore(QStringView raw, qsizetype p) {
    qsizetype opening = p;
    qsizetype end = p - 1; // the line feed that ends the line before
    for (int n = 0; n < blockLookBack && end >= 0; ++n) {
        const qsizetype start = lineStart(raw, end - 1);
        const QStringView line = raw.mid(start, end - start);
        const bool escaped = line.contains(QChar(0x1B)) || line.contains(u'\r');
        if (SecretBlocks::opensBlock(escaped ? QStringView(LogParser::strip(line.toString())) : line))
            opening = start;
        end = start - 1;
    }
    return opening;
}

} // namespace

QString arch() {
    static const QString name = Platform::architectureName();
    return name;
}

QString tail(const QString& text, int max) {
    const QStringView t = QStringView(text).trimmed();
    bool whole = true;
    const qsizetype start = fittingStart(t, qMax(0, max), whole);
    if (whole)
        return t.toString();
    const qsizetype lf = t.indexOf(u'\n', start);
    if (lf < 0)
        return QString();
    return t.mid(lf + 1).toString();
}

Fields make(const Failure& failure, const QString& step, const QString& output, const QString& version, Lang lang,
            const QStringList& known) {
    const KnownSecrets secrets(known);
    Fields fields;
    fields.version = version;
    fields.step = Redaction::redact(step, secrets);
    fields.code = failure.code;
    QString message = failure.message;
    if (!failure.fix.isEmpty())
        message += QLatin1Char('\n') + lang.t(QStringLiteral("Çözüm: "), QStringLiteral("Fix: ")) + failure.fix;
    fields.message = Redaction::redact(message, secrets);

    // Only the last lines of the output can reach the tail, and cleaning and redaction both work line by line
    // (see cleanCutAt), so a growing ending of the output that starts at a line is cleaned and redacted until its
    // trimmed text is longer than the tail: the tail of that ending is the tail of the whole. A block that spans
    // lines and opens shortly before that ending (see blockOpeningBefore) is taken in whole.
    const QStringView raw(output);
    for (qsizetype chunk = qsizetype(maxTail) * 4;; chunk *= 4) {
        qsizetype start = raw.size() > chunk ? lineStart(raw, raw.size() - chunk) : 0;
        start = blockOpeningBefore(raw, start);
        while (!cleanCutAt(raw, start))
            start = lineStart(raw, raw.lastIndexOf(QChar(0x1B), start - 1));
        const QString cleaned = LogParser::strip(start == 0 ? output : output.mid(start));
        const QString redacted = Redaction::redact(cleaned, secrets);
        if (start == 0 || exceeds(QStringView(redacted).trimmed(), maxTail)) {
            fields.logTail = tail(redacted, maxTail);
            break;
        }
    }
    fields.lang = lang;
    return fields;
}

QString json(const Fields& fields, const QString& email) {
    QList<JsonWriter::Member> members = {
        {QStringLiteral("product"), fields.product}, {QStringLiteral("version"), fields.version},
        {QStringLiteral("os"), fields.os},           {QStringLiteral("arch"), fields.arch},
        {QStringLiteral("method"), fields.method},   {QStringLiteral("step"), fields.step},
        {QStringLiteral("code"), fields.code},       {QStringLiteral("message"), fields.message},
        {QStringLiteral("logTail"), fields.logTail},
    };
    const QString e = email.trimmed();
    if (!e.isEmpty())
        members.append({QStringLiteral("email"), e});
    members.append({QStringLiteral("lang"), fields.lang.rawValue()});

    return JsonWriter::object(members, JsonWriter::Layout::indented);
}

} // namespace Report
