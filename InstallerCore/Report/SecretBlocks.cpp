// The secrets that span lines: the body of a private-key block, a YAML block scalar under a secret key, and the
// value on the line after a secret key that stands alone with its colon. The lines that may open or close such a
// block are found by the line rules' anchor scan; the bodies are then walked from there.
#include "Report/SecretBlocks.h"

#include "Report/LineRules.h"

#include <QRegularExpression>

#include <algorithm>
#include <optional>

namespace Report::SecretBlocks {

using namespace Qt::StringLiterals;

namespace {

// The pattern with %KEY replaced by a key name that holds a secret key word.
QString withKeyName(QString pattern) {
    return pattern.replace(u"%KEY"_s, LineRules::keyNamePattern());
}

const QRegularExpression& pemBegin() {
    static const QRegularExpression re(u"-----BEGIN [A-Z0-9 ]*PRIVATE KEY(?: BLOCK)?-----"_s);
    return re;
}

const QRegularExpression& pemEnd() {
    static const QRegularExpression re(u"-----END [A-Z0-9 ]*PRIVATE KEY(?: BLOCK)?-----"_s);
    return re;
}

// A key line that opens a YAML block scalar: indentation, an optional list dash, a key (quoted or not, possibly of
// several words) whose last word holds a key word, a colon and | or > with optional chomping and indentation
// indicators.
const QRegularExpression& yamlKey() {
    static const QRegularExpression re(
        withKeyName(
            uR"(^([ \t]*)(?:-[ \t]+)?["']?(?:[^:"'\n]*?[ \t])?%KEY["']?[ \t]*:[ \t]*[|>][1-9+-]{0,2}[ \t]*$)"_s),
        QRegularExpression::UseUnicodePropertiesOption | QRegularExpression::CaseInsensitiveOption);
    return re;
}

// What output puts around a key or a value to make it stand out: bullets, arrows, shapes, check marks, dingbats and
// emoji, with the variation selectors, joiners and keycaps emoji are built with.
const QString decoration =
    u"[\\x{00B7}\\x{2022}\\x{2023}\\x{2043}\\x{2139}\\x{2190}-\\x{21FF}\\x{2219}\\x{2300}-\\x{23FF}\\x{25A0}-\\x{27BF}"
    u"\\x{2B00}-\\x{2BFF}\\x{1F000}-\\x{1FAFF}\\x{FE0E}\\x{FE0F}\\x{200D}\\x{20E3}]"_s;

// A line that is only a secret key and its colon (password:, "parola":, - api_key:, • Password: 👇), maybe with a
// decoration before the key and after the colon: its value is on the next line.
const QRegularExpression& keyAlone() {
    static const QRegularExpression re(
        withKeyName(uR"(^([ \t]*)(?:-[ \t]+|%DECO+[ \t]*)?["']?%KEY["']?[ \t]*:[ \t]*(?:%DECO+[ \t]*)?$)"_s)
            .replace(u"%DECO"_s, decoration),
        QRegularExpression::UseUnicodePropertiesOption | QRegularExpression::CaseInsensitiveOption);
    return re;
}

// The line after such a key: its indentation, a decoration and the blanks after it (➜ , • ), and its first word.
const QRegularExpression& valueLine() {
    static const QRegularExpression re(uR"(^([ \t]*)((?:%DECO+[ \t]+)?)(\S+))"_s.replace(u"%DECO"_s, decoration),
                                       QRegularExpression::UseUnicodePropertiesOption);
    return re;
}

inline bool isBase64(char16_t c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'+' || c == u'/' ||
           c == u'=';
}

inline bool isBlank(char16_t c) {
    return c == u' ' || c == u'\t';
}

qsizetype lineEnd(QStringView text, qsizetype start) {
    const qsizetype lf = text.indexOf(u'\n', start);
    return lf < 0 ? text.size() : lf;
}

// "Proc-Type: 4,ENCRYPTED", "DEK-Info: …", "Comment: …": the headers a key block may have after its first line.
bool pemHeader(QStringView rest) {
    const QStringView t = rest.trimmed();
    const qsizetype colon = t.indexOf(u": ");
    if (colon <= 0 || !t[0].isLetter())
        return false;
    for (qsizetype i = 0; i < colon; ++i)
        if (!(t[i].isLetterOrNumber() || t[i] == u'-'))
            return false;
    return true;
}

enum class BodyKind { body, keep, stop };

// What a line inside a key block is. prefix is what stood before the marker on the BEGIN or END line (a log prefix
// or an indentation). The base64 at the end of a body line is replaced; a differing prefix (a time stamp) stays
// when the base64 is long enough to be key material, or when the END line follows.
BodyKind pemBodyLine(QStringView line, QStringView prefix, bool headersAllowed, bool endFollows, QString& out) {
    qsizetype end = line.size();
    while (end > 0 && isBlank(line[end - 1].unicode()))
        --end;
    const QStringView rest = line.startsWith(prefix) ? line.mid(prefix.size()) : line;
    if (rest.trimmed().isEmpty())
        return BodyKind::keep;
    if (headersAllowed && pemHeader(rest))
        return BodyKind::keep;
    qsizetype run = end;
    while (run > 0 && isBase64(line[run - 1].unicode()))
        --run;
    if (run == end)
        return BodyKind::stop;
    const bool wholeRest = rest.trimmed().size() == end - run && line.startsWith(prefix);
    if (!wholeRest && end - run < 16 && !endFollows)
        return BodyKind::stop;
    if (!wholeRest && run > 0 && !isBlank(line[run - 1].unicode()) && line[run - 1] != u'|')
        return BodyKind::stop;
    out = line.left(run).toString() + u"[redacted]"_s + line.mid(end).toString();
    return BodyKind::body;
}

struct LineRef {
    qsizetype start;
    qsizetype end;
};

void walkPem(QStringView text, LineRef marker, QStringView prefix, bool forward, std::vector<BodyLine>& out) {
    LineRef cur = marker;
    bool headers = forward;
    auto next = [&](LineRef l) -> std::optional<LineRef> {
        if (forward) {
            if (l.end >= text.size())
                return std::nullopt;
            return LineRef{l.end + 1, lineEnd(text, l.end + 1)};
        }
        if (l.start == 0)
            return std::nullopt;
        const qsizetype start = l.start >= 2 ? text.lastIndexOf(u'\n', l.start - 2) + 1 : 0;
        return LineRef{start, l.start - 1};
    };
    while (std::optional<LineRef> l = next(cur)) {
        cur = *l;
        const QStringView line = text.mid(cur.start, cur.end - cur.start);
        if (line.contains(u"-----BEGIN "_s) || line.contains(u"-----END "_s))
            return; // the block's other marker, or another block
        bool endFollows = false;
        if (forward) {
            if (std::optional<LineRef> after = next(cur))
                endFollows = text.mid(after->start, after->end - after->start).contains(u"-----END "_s);
        } else {
            endFollows = true; // walking up from the END line, the base64 belongs to the block
        }
        QString redacted;
        const BodyKind kind = pemBodyLine(line, prefix, forward ? headers : true, endFollows, redacted);
        if (kind == BodyKind::stop)
            return;
        if (kind == BodyKind::body) {
            headers = false;
            out.push_back({cur.start, cur.end, redacted});
        }
    }
}

qsizetype indentation(QStringView line) {
    qsizetype i = 0;
    while (i < line.size() && isBlank(line[i].unicode()))
        ++i;
    return i;
}

void walkYaml(QStringView text, LineRef key, qsizetype keyIndent, std::vector<BodyLine>& out) {
    qsizetype pos = key.end;
    while (pos < text.size()) {
        const LineRef l{pos + 1, lineEnd(text, pos + 1)};
        pos = l.end;
        const QStringView line = text.mid(l.start, l.end - l.start);
        const qsizetype indent = indentation(line);
        if (indent == line.size())
            continue; // blank lines belong to the block
        if (indent <= keyIndent)
            return;
        out.push_back({l.start, l.end, line.left(indent).toString() + u"[redacted]"_s});
    }
}

// The value of a key that stands alone: the first word of the next line when that line is indented deeper than the
// key, or as deep with a decoration before the word. A nested key (a word ending in ':'), a list item, a comment or
// a block indicator there is not a value.
void walkNextLineValue(QStringView text, LineRef key, qsizetype keyIndent, std::vector<BodyLine>& out) {
    if (key.end >= text.size())
        return;
    const LineRef l{key.end + 1, lineEnd(text, key.end + 1)};
    const QStringView line = text.mid(l.start, l.end - l.start);
    const std::optional<QString> matchable = LineRules::withoutLoneSurrogates(line);
    const QRegularExpressionMatch value = valueLine().match(matchable ? QStringView(*matchable) : line);
    if (!value.hasMatch())
        return;
    const qsizetype indent = value.capturedLength(1);
    const bool decorated = value.capturedLength(2) > 0;
    if (indent < keyIndent || (indent == keyIndent && !decorated))
        return;
    const QStringView word = line.mid(value.capturedStart(3), value.capturedLength(3));
    if (word.endsWith(u':') || word == u"-" || word.startsWith(u'#') || word.startsWith(u'|') || word.startsWith(u'>'))
        return;
    out.push_back({l.start, l.end, line.left(value.capturedStart(3)).toString() + u"[redacted]"_s,
                   l.start + value.capturedEnd(3)});
}

// The last colon of the line is followed by nothing but blanks and characters outside ASCII (the decorations
// keyAlone allows there, and more): a cheap necessary condition for keyAlone.
bool mayEndWithColon(QStringView line) {
    const qsizetype colon = line.lastIndexOf(u':');
    if (colon < 0)
        return false;
    for (qsizetype i = colon + 1; i < line.size(); ++i)
        if (line[i].unicode() < 128 && !isBlank(line[i].unicode()))
            return false;
    return true;
}

// The last non-blank characters of the line are a block-scalar indicator: | or > and at most two of 1-9, + and -.
bool endsWithBlockIndicator(QStringView line) {
    qsizetype end = line.size();
    while (end > 0 && isBlank(line[end - 1].unicode()))
        --end;
    for (int k = 0; k < 3 && end > 0; ++k, --end) {
        const char16_t c = line[end - 1].unicode();
        if (c == u'|' || c == u'>')
            return true;
        if (!(c == u'+' || c == u'-' || (c >= u'1' && c <= u'9')))
            return false;
    }
    return false;
}

} // namespace

bool mayAnchorBlock(QStringView line, LineRules::Mask candidates) {
    if ((candidates & LineRules::privateKeyRule()) &&
        (line.contains(u"-----BEGIN "_s) || line.contains(u"-----END "_s)))
        return true;
    return (candidates & LineRules::keyWordRules()) && (endsWithBlockIndicator(line) || mayEndWithColon(line));
}

bool opensBlock(QStringView line) {
    const LineRules::Mask candidates = LineRules::candidates(line);
    if (candidates == 0 || !mayAnchorBlock(line, candidates))
        return false;
    const QRegularExpressionMatch begin = pemBegin().match(line);
    if (begin.hasMatch() && !line.mid(begin.capturedEnd()).contains(u"-----END "_s))
        return true;
    if (endsWithBlockIndicator(line) && yamlKey().match(line).hasMatch())
        return true;
    return mayEndWithColon(line) && keyAlone().match(line).hasMatch();
}

std::vector<BodyLine> blockLines(QStringView text, const std::vector<qsizetype>& anchorLines) {
    std::vector<BodyLine> out;
    for (qsizetype start : anchorLines) {
        const LineRef l{start, lineEnd(text, start)};
        const QStringView line = text.mid(l.start, l.end - l.start);
        const QRegularExpressionMatch begin = pemBegin().match(line);
        const QRegularExpressionMatch end = pemEnd().match(line);
        if (begin.hasMatch() && !line.mid(begin.capturedEnd()).contains(u"-----END "_s))
            walkPem(text, l, line.left(begin.capturedStart()), true, out);
        if (end.hasMatch() && !line.left(end.capturedStart()).contains(u"-----BEGIN "_s))
            walkPem(text, l, line.left(end.capturedStart()), false, out);
        if (endsWithBlockIndicator(line)) {
            const QRegularExpressionMatch key = yamlKey().match(line);
            if (key.hasMatch())
                walkYaml(text, l, key.capturedLength(1), out);
        }
        if (mayEndWithColon(line)) {
            const QRegularExpressionMatch key = keyAlone().match(line);
            if (key.hasMatch())
                walkNextLineValue(text, l, key.capturedLength(1), out);
        }
    }
    std::stable_sort(out.begin(), out.end(), [](const BodyLine& a, const BodyLine& b) { return a.start < b.start; });
    out.erase(
        std::unique(out.begin(), out.end(), [](const BodyLine& a, const BodyLine& b) { return a.start == b.start; }),
        out.end());
    return out;
}

} // namespace Report::SecretBlocks
