// Redaction of passwords, tokens, keys and setup codes.
//
// Known secrets go first, in one pass over each line: every occurrence of every part (overlapping ones merged, so
// the longest goes whole) becomes one mark, and nothing is ever searched for inside a mark. Seven rules then run in
// order on every line. Running seven regular expressions on each of a million lines is slow, so every rule has a
// cheap pre-check: a necessary condition found by one scan of the line over a few ASCII anchor characters ('-',
// ':', '=', '@', '_', 'O', 'B'). A rule's expression runs only on a line whose pre-check holds; when a rule changes
// a line, the pre-checks are taken again on the changed line before the next rule. The result is therefore exactly
// that of running all seven expressions on every line.
//
// The added rules (SecretForms) come after the seven: they find secret spans in the line the rules were given, and
// whatever the seven left of those spans in the clear becomes a mark too. The seven rules' own output is kept as
// it is; the added rules only ever take more away. Bodies of private-key blocks and of YAML block scalars under a
// secret key, and the value on the line after a secret key that stands alone, are found across lines.
//
// A known secret may also be split over lines that a backslash continues (echo O0MO\ and EqMq on the next line):
// such lines are joined for the known-secret search, and each line's piece of a secret found across the join is
// marked on its own line.
#include "Report/Redaction.h"
#include "Report/SecretForms.h"

#include <QRegularExpression>
#include <QStringMatcher>

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <vector>

namespace Report {

namespace {

// One piece of a replacement template: a capture group, or literal text when group is negative.
struct Piece {
    int group = -1;
    QString text;
};

struct Rule {
    QRegularExpression re;
    QList<Piece> pieces;
};

// "$1" and "$2" insert capture groups; everything else is literal.
QList<Piece> parseTemplate(const QString& tmpl) {
    QList<Piece> pieces;
    QString literal;
    for (qsizetype i = 0; i < tmpl.size(); ++i) {
        if (tmpl[i] == QLatin1Char('$') && i + 1 < tmpl.size() && tmpl[i + 1].isDigit()) {
            if (!literal.isEmpty())
                pieces.append(Piece{-1, std::exchange(literal, QString())});
            pieces.append(Piece{tmpl[i + 1].digitValue(), {}});
            ++i;
        } else {
            literal += tmpl[i];
        }
    }
    if (!literal.isEmpty())
        pieces.append(Piece{-1, literal});
    return pieces;
}

const std::array<Rule, Redaction::ruleCount>& rules() {
    static const std::array<Rule, Redaction::ruleCount> compiled = [] {
        using O = QRegularExpression;
        const O::PatternOptions plain = O::UseUnicodePropertiesOption;
        const O::PatternOptions folded = O::UseUnicodePropertiesOption | O::CaseInsensitiveOption;
        const struct {
            const char16_t* pattern;
            O::PatternOptions options;
            const char16_t* tmpl;
        } table[Redaction::ruleCount] = {
            // 1. a password, token or secret option and its value
            {uR"((^|[\s'"])(--?(admin-password|adminpassword|password|token|secret)[ =])\S+)", folded,
             u"$1$2[redacted]"},
            // 2. the product's tokens
            {uR"((ov(?:otlp|tower|run|hook))_[A-Za-z0-9._~+/=-]+)", plain, u"$1_[redacted]"},
            // 3. the product's signed tokens
            {uR"((OVR1)\.[A-Za-z0-9_-]+\.[A-Za-z0-9_-]+)", plain, u"$1.[redacted]"},
            // 4. key = value and key: value
            {uR"(([A-Za-z0-9_]*(password|passwd|parola|şifre|secret|token|setup_code|api_key|apikey|license_key|)"
             uR"(private_key)[A-Za-z0-9_]*[ \t]*[=:][ \t]*)[^ \t]+)",
             folded, u"$1[redacted]"},
            // 5. HTTP authorisation values
            {uR"((Bearer|Basic)[ \t]+[A-Za-z0-9._~+/=-]+)", plain, u"$1 [redacted]"},
            // 6. the password of credentials in a URL
            {uR"((://[^/:@\s]+):[^/@\s]+@)", plain, u"$1:[redacted]@"},
            // 7. a setup code not touching a letter or digit. The neighbours are looked at, not consumed, so two
            //    codes one separator apart are both found.
            {uR"((?<![A-Za-z0-9])[A-HJKMNP-Z2-9]{4}-[A-HJKMNP-Z2-9]{4}-[A-HJKMNP-Z2-9]{4}(?![A-Za-z0-9]))", plain,
             u"[redacted]"},
        };
        std::array<Rule, Redaction::ruleCount> out;
        for (int i = 0; i < Redaction::ruleCount; ++i) {
            out[i].re = QRegularExpression(QString::fromUtf16(table[i].pattern), table[i].options);
            if (!out[i].re.isValid())
                qFatal("redaction rule %d does not compile: %s", i + 1, qPrintable(out[i].re.errorString()));
            out[i].re.optimize(); // compile (and JIT) now, so matching on any thread only reads it
            out[i].pieces = parseTemplate(QString::fromUtf16(table[i].tmpl));
        }
        return out;
    }();
    return compiled;
}

// Replaces every match of the rule in line; absent when there is none.
std::optional<QString> applyRule(const Rule& rule, QStringView line) {
    QRegularExpressionMatchIterator it = rule.re.globalMatch(line);
    if (!it.hasNext())
        return std::nullopt;
    QString out;
    out.reserve(line.size() + 16);
    qsizetype last = 0;
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out += line.mid(last, m.capturedStart(0) - last);
        for (const Piece& piece : rule.pieces) {
            if (piece.group < 0)
                out += piece.text;
            else
                out += m.capturedView(piece.group);
        }
        last = m.capturedEnd(0);
    }
    out += line.mid(last);
    return out;
}

// ---- Pre-checks -------------------------------------------------------------------------------------------------

constexpr unsigned bit(int rule) {
    return 1u << rule;
} // rule is 0-based

// What a case-insensitive match lets stand for a key-word letter: ASCII letters in both cases, the Kelvin sign for
// k, the long s for s, both cases of ş; the dotted and dotless i are let through for i as well (a pre-check may
// let through more than the rule matches, never less).
inline char16_t fold(char16_t c) {
    if (c >= u'A' && c <= u'Z')
        return char16_t(c + 32);
    switch (c) {
    case 0x212A:
        return u'k';
    case 0x017F:
        return u's';
    case 0x015E:
        return 0x015F;
    case 0x0130:
    case 0x0131:
        return u'i';
    default:
        return c;
    }
}

// Characters of a key word's word: [A-Za-z0-9_] under case folding, and the non-ASCII letters of the key words.
inline bool keyChar(char16_t c) {
    if (c < 128)
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_';
    return c == 0x212A || c == 0x017F || c == 0x015E || c == 0x015F || c == 0x0130 || c == 0x0131;
}

inline bool codeChar(char16_t c) {
    if (c >= u'2' && c <= u'9')
        return true;
    return c >= u'A' && c <= u'Z' && c != u'I' && c != u'L' && c != u'O';
}

// s[at…] spells word (lower case) under case folding.
inline bool foldedAt(const char16_t* s, qsizetype n, qsizetype at, std::u16string_view word) {
    if (at < 0 || n - at < qsizetype(word.size()))
        return false;
    for (size_t k = 0; k < word.size(); ++k)
        if (fold(s[at + qsizetype(k)]) != word[k])
            return false;
    return true;
}

// s[at…] is word exactly.
inline bool exactAt(const char16_t* s, qsizetype n, qsizetype at, std::u16string_view word) {
    if (at < 0 || n - at < qsizetype(word.size()))
        return false;
    for (size_t k = 0; k < word.size(); ++k)
        if (s[at + qsizetype(k)] != word[k])
            return false;
    return true;
}

// Rule 1: after a '-', one of the option names and then a space or '='.
bool optionAfterDash(const char16_t* s, qsizetype n, qsizetype at) {
    if (at >= n)
        return false;
    for (std::u16string_view name : {u"admin-password", u"adminpassword", u"password", u"token", u"secret"}) {
        const qsizetype end = at + qsizetype(name.size());
        if (end < n && (s[end] == u' ' || s[end] == u'=') && foldedAt(s, n, at, name))
            return true;
    }
    return false;
}

// Rule 4: the word just before a ':' or '=' (spaces and tabs between) holds a key word.
bool keyWordBefore(const char16_t* s, qsizetype at) {
    qsizetype j = at;
    while (j > 0 && (s[j - 1] == u' ' || s[j - 1] == u'\t'))
        --j;
    const qsizetype end = j;
    while (j > 0 && keyChar(s[j - 1]))
        --j;
    if (end - j < 5)
        return false;
    for (qsizetype p = j; p + 5 <= end; ++p) {
        switch (fold(s[p])) {
        case u'p':
            if (foldedAt(s, end, p, u"passw") || foldedAt(s, end, p, u"parola") || foldedAt(s, end, p, u"private_key"))
                return true;
            break;
        case u't':
            if (foldedAt(s, end, p, u"token"))
                return true;
            break;
        case u's':
            if (foldedAt(s, end, p, u"secret") || foldedAt(s, end, p, u"setup_code"))
                return true;
            break;
        case 0x015F:
            if (foldedAt(s, end, p, u"şifre"))
                return true;
            break;
        case u'a':
            if (foldedAt(s, end, p, u"api_key") || foldedAt(s, end, p, u"apikey"))
                return true;
            break;
        case u'l':
            if (foldedAt(s, end, p, u"license_key"))
                return true;
            break;
        default:
            break;
        }
    }
    return false;
}

// Rule 2: one of the token prefixes right before a '_', a token character after it.
bool productTokenAt(const char16_t* s, qsizetype n, qsizetype underscore) {
    if (underscore + 1 >= n)
        return false;
    const char16_t next = s[underscore + 1];
    const bool tokenChar = (next >= u'a' && next <= u'z') || (next >= u'A' && next <= u'Z') ||
                           (next >= u'0' && next <= u'9') || next == u'.' || next == u'_' || next == u'~' ||
                           next == u'+' || next == u'/' || next == u'=' || next == u'-';
    if (!tokenChar)
        return false;
    for (std::u16string_view prefix : {u"ovotlp", u"ovtower", u"ovrun", u"ovhook"})
        if (exactAt(s, n, underscore - qsizetype(prefix.size()), prefix))
            return true;
    return false;
}

// Rule 7: XXXX-XXXX-XXXX around the first hyphen, from the code alphabet.
bool setupCodeAt(const char16_t* s, qsizetype n, qsizetype dash) {
    if (dash < 4 || dash + 9 >= n || s[dash + 5] != u'-')
        return false;
    for (qsizetype k = 1; k <= 4; ++k)
        if (!codeChar(s[dash - k]) || !codeChar(s[dash + k]) || !codeChar(s[dash + 5 + k]))
            return false;
    return true;
}

enum Anchor : unsigned char { none, dash, colon, equals, at, underscore, bigO, bigB };

constexpr std::array<unsigned char, 128> anchorTable = [] {
    std::array<unsigned char, 128> t{};
    t['-'] = dash;
    t[':'] = colon;
    t['='] = equals;
    t['@'] = at;
    t['_'] = underscore;
    t['O'] = bigO;
    t['B'] = bigB;
    return t;
}();

// The rules (as bits) whose pre-check holds for the line.
unsigned candidates(const char16_t* s, qsizetype n) {
    unsigned flags = 0;
    bool scheme = false;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = s[i];
        if (c >= 128 || anchorTable[c] == none) [[likely]]
            continue;
        switch (anchorTable[c]) {
        case none:
            break;
        case dash:
            if (!(flags & bit(0)) && optionAfterDash(s, n, i + 1))
                flags |= bit(0);
            if (!(flags & bit(6)) && setupCodeAt(s, n, i))
                flags |= bit(6);
            break;
        case colon:
            if (i + 2 < n && s[i + 1] == u'/' && s[i + 2] == u'/')
                scheme = true;
            [[fallthrough]];
        case equals:
            if (!(flags & bit(3)) && keyWordBefore(s, i))
                flags |= bit(3);
            break;
        case at:
            if (scheme)
                flags |= bit(5);
            break;
        case underscore:
            if (!(flags & bit(1)) && productTokenAt(s, n, i))
                flags |= bit(1);
            break;
        case bigO:
            if (exactAt(s, n, i, u"OVR1."))
                flags |= bit(2);
            break;
        case bigB:
            if ((exactAt(s, n, i, u"Bearer") && i + 6 < n && (s[i + 6] == u' ' || s[i + 6] == u'\t')) ||
                (exactAt(s, n, i, u"Basic") && i + 5 < n && (s[i + 5] == u' ' || s[i + 5] == u'\t')))
                flags |= bit(4);
            break;
        }
    }
    return flags;
}

inline unsigned candidates(QStringView line) {
    return candidates(line.utf16(), line.size());
}

// A lone surrogate makes the expressions refuse the whole line; such a line is matched with U+FFFD in its place.
bool hasLoneSurrogate(QStringView line) {
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (c.isHighSurrogate() && i + 1 < line.size() && line[i + 1].isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            return true;
    }
    return false;
}

QString withoutLoneSurrogates(QStringView line) {
    QString out;
    out.reserve(line.size());
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (c.isHighSurrogate() && i + 1 < line.size() && line[i + 1].isLowSurrogate()) {
            out += c;
            out += line[++i];
        } else {
            out += c.isSurrogate() ? QChar(QChar::ReplacementCharacter) : c;
        }
    }
    return out;
}

using Hit = std::pair<qsizetype, qsizetype>; // a half-open range of code units

// Every occurrence of every part (no line feed inside) in one pass over the line, and the extra ranges given (the
// line's pieces of secrets split over continued lines): overlapping occurrences (a part that starts inside another,
// or the same part twice) become one "[redacted]", touching ones stay two. Marks are never searched, so the result
// is at most ten characters per character of the line.
QString replaceKnown(QStringView line, const QStringList& parts, const std::vector<Hit>& extra = {}) {
    std::vector<Hit> hits(extra);
    for (const QString& part : parts)
        for (qsizetype hit = line.indexOf(part); hit >= 0; hit = line.indexOf(part, hit + 1))
            hits.push_back({hit, hit + part.size()});
    if (hits.empty())
        return line.toString();
    std::sort(hits.begin(), hits.end());
    const QString mark = QStringLiteral("[redacted]");
    QString out;
    out.reserve(line.size() + 2 * mark.size());
    qsizetype last = 0;
    for (size_t i = 0; i < hits.size();) {
        const qsizetype start = hits[i].first;
        qsizetype end = hits[i].second;
        for (++i; i < hits.size() && hits[i].first < end; ++i)
            end = std::max(end, hits[i].second);
        out += line.mid(last, start - last);
        out += mark;
        last = end;
    }
    out += line.mid(last);
    return out;
}

// ---- The added rules on top of the seven -----------------------------------------------------------------------

// A line as the rules rewrite it, with the position in the original line of every code unit (-1: inserted by a
// rule's template).
struct Tracked {
    QString text;
    std::vector<qsizetype> origin;
};

// Rule applied like applyRule, keeping track of where each code unit came from.
bool applyRuleTracked(const Rule& rule, Tracked& t) {
    QRegularExpressionMatchIterator it = rule.re.globalMatch(t.text);
    if (!it.hasNext())
        return false;
    Tracked out;
    out.text.reserve(t.text.size() + 16);
    out.origin.reserve(size_t(t.text.size()) + 16);
    auto keep = [&](qsizetype from, qsizetype to) {
        out.text += QStringView(t.text).mid(from, to - from);
        out.origin.insert(out.origin.end(), t.origin.begin() + from, t.origin.begin() + to);
    };
    qsizetype last = 0;
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        keep(last, m.capturedStart(0));
        for (const Piece& piece : rule.pieces) {
            if (piece.group < 0) {
                out.text += piece.text;
                out.origin.insert(out.origin.end(), size_t(piece.text.size()), qsizetype(-1));
            } else if (m.capturedStart(piece.group) >= 0) {
                keep(m.capturedStart(piece.group), m.capturedEnd(piece.group));
            }
        }
        last = m.capturedEnd(0);
    }
    keep(last, t.text.size());
    t = std::move(out);
    return true;
}

// The seven rules on line, then every code unit of a secret span that they left in the clear is taken away: a run
// of such code units next to a mark, or separated from it only by what a template inserted (the "@" after the mark
// of a URL whose password went on past its first "@", the "_" of "ovotlp_[redacted]"), joins it together with
// those inserted code units; any other run becomes a mark of its own (between the quotes when the run is a whole
// quoted value).
QString applyWithSpans(QStringView line, const std::vector<SecretForms::Span>& found) {
    Tracked t{line.toString(), {}};
    t.origin.resize(size_t(line.size()));
    for (qsizetype i = 0; i < line.size(); ++i)
        t.origin[size_t(i)] = i;
    for (const Rule& rule : rules())
        applyRuleTracked(rule, t);

    std::vector<char> secret(size_t(line.size()), 0);
    for (const SecretForms::Span& s : found)
        std::fill(secret.begin() + s.start, secret.begin() + s.end, char(1));
    auto hidden = [&](qsizetype i) { return t.origin[size_t(i)] >= 0 && secret[size_t(t.origin[size_t(i)])]; };

    const QString mark = QStringLiteral("[redacted]");
    const QStringView text(t.text);
    QString out;
    out.reserve(text.size() + mark.size());
    qsizetype markEnd = -1; // where the last mark in out ends, while only inserted code units follow it
    for (qsizetype i = 0; i < text.size();) {
        if (!hidden(i)) {
            if (t.origin[size_t(i)] >= 0)
                markEnd = -1;
            out += text[i++];
            if (out.endsWith(mark))
                markEnd = out.size();
            continue;
        }
        qsizetype j = i;
        while (j < text.size() && hidden(j))
            ++j;
        const QStringView run = text.mid(i, j - i);
        qsizetype k = j; // past what a template inserted after the run
        while (k < text.size() && t.origin[size_t(k)] < 0 && !text.mid(k).startsWith(mark))
            ++k;
        if (markEnd >= 0) {
            out.truncate(markEnd);
        } else if (text.mid(k).startsWith(mark)) {
            j = k;
        } else {
            const QChar q = run.front();
            if (run.size() >= 2 && (q == u'"' || q == u'\'') && run.back() == q)
                out += q + mark + q;
            else
                out += mark;
            markEnd = out.size();
        }
        i = j;
    }
    return out;
}

// Removes the known parts (when the line holds one of them) and applies the rules the pre-checks let through;
// absent when the line stays as it is. formBits are the added rules' candidates on line.
std::optional<QString> redactLine(QStringView line, bool holdsKnown, const QStringList& parts, std::uint32_t formBits,
                                  const std::vector<Hit>& extra = {}) {
    QString current;
    bool changed = false;
    unsigned flags = 0;
    if (holdsKnown || !extra.empty()) {
        current = replaceKnown(line, parts, extra);
        changed = current != line;
    }
    if (hasLoneSurrogate(changed ? QStringView(current) : line)) {
        current = withoutLoneSurrogates(changed ? QStringView(current) : line);
        changed = true;
    }
    if (changed)
        formBits = SecretForms::candidates(current);
    if (formBits != 0) {
        std::vector<SecretForms::Span> found;
        SecretForms::spans(changed ? QStringView(current) : line, formBits, found);
        if (!found.empty()) {
            QString out = applyWithSpans(changed ? QStringView(current) : line, found);
            if (out == line)
                return std::nullopt;
            return out;
        }
    }
    flags = candidates(changed ? QStringView(current) : line);
    const auto& all = rules();
    for (int r = 0; r < Redaction::ruleCount; ++r) {
        if (!(flags & bit(r)))
            continue;
        std::optional<QString> out = applyRule(all[r], changed ? QStringView(current) : line);
        if (!out)
            continue;
        current = std::move(*out);
        changed = true;
        flags = candidates(current);
    }
    if (!changed)
        return std::nullopt;
    return current;
}

// ---- Whole texts ------------------------------------------------------------------------------------------------

struct Edit {
    qsizetype start = 0;
    qsizetype end = 0;
    QString text;
};

// A piece of a known secret that spans continued lines: the line it lies in (its start) and its range there.
struct SplitPiece {
    qsizetype lineStart = 0;
    Hit range;
};

// Where a line ends: the position of its line feed, or the end of the text.
qsizetype endOfLine(QStringView text, qsizetype pos) {
    const qsizetype lf = text.indexOf(u'\n', pos);
    return lf < 0 ? text.size() : lf;
}

// How many code units at the end of the line continue it onto the next: a backslash, or a backslash and a carriage
// return; 0 when the line is not continued.
qsizetype continuationSize(QStringView line) {
    if (line.endsWith(u"\\"))
        return 1;
    if (line.endsWith(u"\\\r"))
        return 2;
    return 0;
}

// The position of the next backslash at or after from that continues its line; -1 when there is none.
qsizetype nextContinuation(QStringView text, qsizetype from) {
    for (qsizetype at = text.indexOf(u'\\', from); at >= 0; at = text.indexOf(u'\\', at + 1)) {
        const QStringView after = text.mid(at + 1, 2);
        if (after.startsWith(u'\n') || after == u"\r\n")
            return at;
    }
    return -1;
}

// The pieces of the known parts that run over the join of backslash-continued lines, sorted by line. The continued
// lines of one command are joined without their backslashes (as the shell joins them) and searched for every part;
// an occurrence that crosses a join leaves a piece in each line it touches (never the backslash).
std::vector<SplitPiece> splitKnownPieces(QStringView text, const QStringList& parts) {
    std::vector<SplitPiece> pieces;
    if (parts.isEmpty())
        return pieces;
    for (qsizetype from = 0; from < text.size();) {
        const qsizetype join = nextContinuation(text, from);
        if (join < 0)
            break;
        // The command's first line, and each line after it as long as the one before is continued.
        qsizetype start = join > 0 ? text.lastIndexOf(u'\n', join - 1) + 1 : 0;
        QString joined;
        std::vector<qsizetype> origin; // position in the text of every code unit of joined
        qsizetype pos = start;
        while (true) {
            const qsizetype end = endOfLine(text, pos);
            const QStringView line = text.mid(pos, end - pos);
            const qsizetype cont = end < text.size() ? continuationSize(line) : 0;
            const qsizetype keep = line.size() - cont;
            joined += line.left(keep);
            for (qsizetype i = 0; i < keep; ++i)
                origin.push_back(pos + i);
            if (cont == 0 || end >= text.size()) {
                from = end + 1;
                break;
            }
            pos = end + 1;
        }
        for (const QString& part : parts) {
            for (qsizetype hit = joined.indexOf(part); hit >= 0; hit = joined.indexOf(part, hit + 1)) {
                const qsizetype last = hit + part.size() - 1;
                if (origin[size_t(last)] - origin[size_t(hit)] == last - hit)
                    continue; // inside one line: the line's own search finds it
                // One piece per run of consecutive positions, each in its own line.
                for (qsizetype i = hit; i <= last;) {
                    qsizetype j = i;
                    while (j < last && origin[size_t(j + 1)] == origin[size_t(j)] + 1)
                        ++j;
                    const qsizetype lineStart =
                        origin[size_t(i)] > 0 ? text.lastIndexOf(u'\n', origin[size_t(i)] - 1) + 1 : 0;
                    pieces.push_back({lineStart, {origin[size_t(i)] - lineStart, origin[size_t(j)] + 1 - lineStart}});
                    i = j + 1;
                }
            }
        }
    }
    std::stable_sort(pieces.begin(), pieces.end(),
                     [](const SplitPiece& a, const SplitPiece& b) { return a.lineStart < b.lineStart; });
    return pieces;
}

// The ranges of the pieces in the line that starts at lineStart; piece moves past them.
std::vector<Hit> piecesOfLine(std::vector<SplitPiece>::const_iterator& piece,
                              std::vector<SplitPiece>::const_iterator end, qsizetype lineStart) {
    std::vector<Hit> hits;
    while (piece != end && piece->lineStart < lineStart)
        ++piece;
    for (; piece != end && piece->lineStart == lineStart; ++piece)
        hits.push_back(piece->range);
    return hits;
}

// Redacts every line of the text. knownLines holds, sorted, a position in every line that holds a known part; split
// holds the pieces of known secrets split over continued lines. The starts of lines that may open or close a block
// spanning lines go to blocks.
void redactLines(QStringView text, const std::vector<qsizetype>& knownLines, const std::vector<SplitPiece>& split,
                 const QStringList& parts, std::vector<Edit>& edits, std::vector<qsizetype>& blocks) {
    const char16_t* d = text.utf16();
    auto known = knownLines.begin();
    auto piece = split.cbegin();
    qsizetype pos = 0;
    while (pos < text.size()) {
        qsizetype end = QStringView(d + pos, text.size() - pos).indexOf(u'\n');
        end = end < 0 ? text.size() : pos + end;
        bool holdsKnown = false;
        while (known != knownLines.end() && *known < end) {
            holdsKnown = true;
            ++known;
        }
        const std::vector<Hit> extra = split.empty() ? std::vector<Hit>() : piecesOfLine(piece, split.cend(), pos);
        const QStringView line(d + pos, end - pos);
        const std::uint32_t formBits = SecretForms::candidates(line);
        if (formBits != 0 && SecretForms::mayAnchorBlock(line, formBits))
            blocks.push_back(pos);
        if (holdsKnown || !extra.empty() || formBits != 0 || candidates(line.utf16(), line.size()) != 0) {
            if (std::optional<QString> out = redactLine(line, holdsKnown, parts, formBits, extra))
                edits.push_back({pos, end, std::move(*out)});
        }
        pos = end + 1;
    }
}

// Puts the block bodies into the edits: a body line replaces the line's own edit. The body lines come from the
// text as it was, so the known parts they keep (beside a key's body) are taken out here, and the rest of a line
// whose first word was a value is redacted as a line of its own.
void mergeBodies(QStringView text, std::vector<Edit>& edits, const std::vector<SecretForms::BodyLine>& bodies,
                 const QStringList& parts) {
    if (bodies.empty())
        return;
    std::vector<Edit> merged;
    merged.reserve(edits.size() + bodies.size());
    auto e = edits.begin();
    for (auto b = bodies.begin(); b != bodies.end(); ++b) {
        while (e != edits.end() && e->start < b->start)
            merged.push_back(std::move(*e++));
        if (e != edits.end() && e->start == b->start)
            ++e;
        QString line = replaceKnown(b->text, parts);
        if (b->restFrom >= 0) {
            const QStringView rest = text.mid(b->restFrom, b->end - b->restFrom);
            const std::optional<QString> out = redactLine(rest, true, parts, SecretForms::candidates(rest));
            line += out ? QStringView(*out) : rest;
        }
        merged.push_back({b->start, b->end, std::move(line)});
    }
    while (e != edits.end())
        merged.push_back(std::move(*e++));
    edits = std::move(merged);
}

// A position in every line that holds one of the parts, sorted; at most one per line and part. A line without
// any part is left alone by the known-part step, whatever the order of the parts.
std::vector<qsizetype> linesWithKnownParts(QStringView text, const QStringList& parts) {
    std::vector<qsizetype> found;
    for (const QString& part : parts) {
        const QStringMatcher matcher(part, Qt::CaseSensitive);
        qsizetype from = 0;
        while (from < text.size()) {
            const qsizetype hit = part.size() == 1 ? text.indexOf(part.front(), from) : matcher.indexIn(text, from);
            if (hit < 0)
                break;
            found.push_back(hit);
            const qsizetype lf = text.indexOf(u'\n', hit + part.size());
            from = lf < 0 ? text.size() : lf + 1;
        }
    }
    std::sort(found.begin(), found.end());
    return found;
}

} // namespace

namespace Redaction {

QStringList knownParts(const QStringList& known) {
    QStringList parts;
    auto add = [&parts](const QString& piece) {
        if (!parts.contains(piece))
            parts.append(piece);
        for (QString::NormalizationForm form : {QString::NormalizationForm_C, QString::NormalizationForm_D,
                                                QString::NormalizationForm_KC, QString::NormalizationForm_KD}) {
            const QString variant = piece.normalized(form);
            if (!variant.isEmpty() && !parts.contains(variant))
                parts.append(variant);
        }
    };
    for (const QString& entry : known) {
        if (entry.isEmpty())
            continue;
        if (!entry.contains(QLatin1Char('\n')) && !entry.contains(QLatin1Char('\r'))) {
            add(entry);
            continue;
        }
        for (QStringView piece :
             QStringView(entry).split(QRegularExpression(QStringLiteral("[\r\n]")), Qt::SkipEmptyParts))
            add(piece.toString());
    }
    return parts;
}

QString redact(const QString& text, const QStringList& parts) {
    const QStringView view(text);
    const std::vector<qsizetype> knownLines = linesWithKnownParts(view, parts);
    const std::vector<SplitPiece> split = splitKnownPieces(view, parts);

    std::vector<Edit> edits;
    std::vector<qsizetype> anchors;
    redactLines(view, knownLines, split, parts, edits, anchors);
    if (!anchors.empty())
        mergeBodies(view, edits, SecretForms::blockLines(view, anchors), parts);
    if (edits.empty())
        return text;

    qsizetype size = view.size();
    for (const Edit& e : edits)
        size += e.text.size() - (e.end - e.start);
    QString out;
    out.reserve(size);
    qsizetype last = 0;
    for (const Edit& e : edits) {
        out += view.mid(last, e.start - last);
        out += e.text;
        last = e.end;
    }
    out += view.mid(last);
    return out;
}

QString applyRulesPlain(QStringView line) {
    std::vector<SecretForms::Span> found;
    SecretForms::spans(line, SecretForms::allRules, found);
    if (!found.empty())
        return applyWithSpans(line, found);
    QString current = line.toString();
    for (const Rule& rule : rules())
        if (std::optional<QString> out = applyRule(rule, current))
            current = std::move(*out);
    return current;
}

} // namespace Redaction

QString redact(const QString& text, const QStringList& known) {
    return Redaction::redact(text, Redaction::knownParts(known));
}

} // namespace Report
