// The seven line rules, their pre-checks, and how the added rules' secret spans are laid over their output.
//
// Running seven regular expressions on each of a million lines is slow, so every rule has a cheap pre-check: a
// necessary condition found by one scan of the line over a few ASCII anchor characters ('-', ':', '=', '@', '_',
// 'O', 'B'). A rule's expression runs only on a line whose pre-check holds.
#include "Report/LineRules.h"

#include <QList>
#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

namespace Report::LineRules {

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

const std::array<Rule, count>& rules() {
    static const std::array<Rule, count> compiled = [] {
        using O = QRegularExpression;
        const O::PatternOptions plain = O::UseUnicodePropertiesOption;
        const O::PatternOptions folded = O::UseUnicodePropertiesOption | O::CaseInsensitiveOption;
        const struct {
            const char16_t* pattern;
            O::PatternOptions options;
            const char16_t* tmpl;
        } table[count] = {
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
        std::array<Rule, count> out;
        for (int i = 0; i < count; ++i) {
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
std::optional<QString> replaceAll(const Rule& rule, QStringView line) {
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

// The rules (as bits) whose pre-check holds for the line of n code units at s.
unsigned scan(const char16_t* s, qsizetype n) {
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

// ---- The seven with the origin of every code unit, for the added rules' spans -----------------------------------

// A line as the rules rewrite it, with the position in the original line of every code unit (-1: inserted by a
// rule's template).
struct Tracked {
    QString text;
    std::vector<qsizetype> origin;
};

// Rule applied like replaceAll, keeping track of where each code unit came from.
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

} // namespace

unsigned candidates(QStringView line) {
    return scan(line.utf16(), line.size());
}

std::optional<QString> apply(int rule, QStringView line) {
    return replaceAll(rules()[size_t(rule)], line);
}

// Every code unit of a secret span that the seven rules left in the clear is taken away: a run
// of such code units next to a mark, or separated from it only by what a template inserted (the "@" after the mark
// of a URL whose password went on past its first "@", the "_" of "ovotlp_[redacted]"), joins it together with
// those inserted code units; any other run becomes a mark of its own (between the quotes when the run is a whole
// quoted value).
QString applyWithSpans(QStringView line, const std::vector<SecretForms::Span>& spans) {
    Tracked t{line.toString(), {}};
    t.origin.resize(size_t(line.size()));
    for (qsizetype i = 0; i < line.size(); ++i)
        t.origin[size_t(i)] = i;
    for (const Rule& rule : rules())
        applyRuleTracked(rule, t);

    std::vector<char> secret(size_t(line.size()), 0);
    for (const SecretForms::Span& s : spans)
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

} // namespace Report::LineRules
