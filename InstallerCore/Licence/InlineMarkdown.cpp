// The inline Markdown reader: a line is cut into tokens (text, code spans, marker runs, links), then the marker runs
// are paired into strong and emphasised pieces.
#include "Licence/InlineMarkdown.h"

#include <QStringList>
#include <QStringView>

#include <utility>
#include <vector>

namespace InlineMarkdown {

namespace {

struct Token {
    enum Kind { plain, code, delimiter, link };
    Kind kind = plain;
    QString text;                // text and code: the characters shown
    QChar marker;                // delimiter: '*' or '_'
    int count = 0;               // delimiter: the characters of the run not used yet
    bool opens = false;          // delimiter
    bool closes = false;         // delimiter
    QString href;                // link
    std::vector<Token> children; // link: its text
};

bool isPunctuation(QChar c) {
    return c.isPunct() || c.isSymbol();
}

bool isAsciiPunctuation(QChar c) {
    return c.unicode() < 128 && isPunctuation(c);
}

qsizetype runLength(QStringView s, qsizetype i) {
    qsizetype j = i;
    while (j < s.size() && s[j] == s[i])
        ++j;
    return j - i;
}

// Where the run of exactly `ticks` backticks that closes a code span starts, or -1.
qsizetype closingTicks(QStringView s, qsizetype from, qsizetype ticks) {
    for (qsizetype j = from; j < s.size();) {
        if (s[j] != QLatin1Char('`')) {
            ++j;
            continue;
        }
        const qsizetype n = runLength(s, j);
        if (n == ticks)
            return j;
        j += n;
    }
    return -1;
}

// For each '[' of s, where its ']' is (brackets nest, escaped ones do not count), or -1; one pass for the line.
std::vector<qsizetype> closingBrackets(QStringView s) {
    std::vector<qsizetype> closing(size_t(s.size()), -1);
    std::vector<qsizetype> open;
    for (qsizetype j = 0; j < s.size(); ++j) {
        if (s[j] == QLatin1Char('\\')) {
            ++j;
        } else if (s[j] == QLatin1Char('[')) {
            open.push_back(j);
        } else if (s[j] == QLatin1Char(']') && !open.empty()) {
            closing[size_t(open.back())] = j;
            open.pop_back();
        }
    }
    return closing;
}

// A link's address from `from` up to its ')': no white space, balanced parentheses, backslash escapes. Absent when
// there is no such address.
std::optional<QString> linkAddress(QStringView s, qsizetype from, qsizetype& end) {
    QString address;
    int depth = 0;
    for (qsizetype j = from; j < s.size(); ++j) {
        const QChar c = s[j];
        if (c.isSpace())
            return std::nullopt;
        if (c == QLatin1Char('\\') && j + 1 < s.size() && isAsciiPunctuation(s[j + 1])) {
            address += s[++j];
            continue;
        }
        if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')') && depth-- == 0) {
            end = j;
            if (address.isEmpty())
                return std::nullopt;
            return address;
        }
        address += c;
    }
    return std::nullopt;
}

// A code span's text: one space at each end is dropped when both ends have one (so "`` `x` ``" shows `x`).
QString codeText(QStringView s) {
    if (s.size() >= 2 && s.front() == QLatin1Char(' ') && s.back() == QLatin1Char(' ') && !s.trimmed().isEmpty())
        s = s.mid(1, s.size() - 2);
    return s.toString();
}

// The tokens of a line (or of a link's text); absent when it is malformed, with the reason in problem.
std::optional<std::vector<Token>> tokenize(QStringView s, Problem& problem, bool inLink = false) {
    std::vector<Token> tokens;
    QString text;
    const auto flush = [&] {
        if (text.isEmpty())
            return;
        Token t;
        t.text = text;
        tokens.push_back(std::move(t));
        text.clear();
    };
    const qsizetype n = s.size();
    const std::vector<qsizetype> brackets = closingBrackets(s);
    for (qsizetype i = 0; i < n;) {
        const QChar c = s[i];
        if (c == QLatin1Char('\\') && i + 1 < n && isAsciiPunctuation(s[i + 1])) {
            text += s[i + 1];
            i += 2;
            continue;
        }
        if (c == QLatin1Char('`')) {
            const qsizetype ticks = runLength(s, i);
            const qsizetype close = closingTicks(s, i + ticks, ticks);
            if (close < 0) {
                problem = Problem::unclosedCodeSpan;
                return std::nullopt;
            }
            flush();
            Token t;
            t.kind = Token::code;
            t.text = codeText(s.mid(i + ticks, close - i - ticks));
            tokens.push_back(std::move(t));
            i = close + ticks;
            continue;
        }
        if (c == QLatin1Char('*') || c == QLatin1Char('_')) {
            const qsizetype length = runLength(s, i);
            // The ends of a line count as white space.
            const QChar before = i > 0 ? s[i - 1] : QChar(QLatin1Char(' '));
            const QChar after = i + length < n ? s[i + length] : QChar(QLatin1Char(' '));
            const bool left = !after.isSpace() && (!isPunctuation(after) || before.isSpace() || isPunctuation(before));
            const bool right = !before.isSpace() && (!isPunctuation(before) || after.isSpace() || isPunctuation(after));
            // '_' inside a word is only a character.
            const bool underscore = c == QLatin1Char('_');
            const bool opens = left && (!underscore || !right || isPunctuation(before));
            const bool closes = right && (!underscore || !left || isPunctuation(after));
            if (!opens && !closes) {
                text += s.mid(i, length);
            } else {
                flush();
                Token t;
                t.kind = Token::delimiter;
                t.marker = c;
                t.count = int(length);
                t.opens = opens;
                t.closes = closes;
                tokens.push_back(std::move(t));
            }
            i += length;
            continue;
        }
        if (c == QLatin1Char('[')) {
            const qsizetype close = brackets[size_t(i)];
            if (close >= 0 && close + 1 < n && s[close + 1] == QLatin1Char('(')) {
                qsizetype end = -1;
                const std::optional<QString> address = linkAddress(s, close + 2, end);
                if (inLink || !address) {
                    problem = Problem::malformedLink;
                    return std::nullopt;
                }
                std::optional<std::vector<Token>> children = tokenize(s.mid(i + 1, close - i - 1), problem, true);
                if (!children)
                    return std::nullopt;
                flush();
                Token t;
                t.kind = Token::link;
                t.href = *address;
                t.children = std::move(*children);
                tokens.push_back(std::move(t));
                i = end + 1;
                continue;
            }
        }
        text += c;
        ++i;
    }
    flush();
    return tokens;
}

// Pairs the emphasis markers of a line's tokens and collects its styled pieces.
class Styler {
public:
    QList<Piece> pieces;

    // Whether styling gave up because the line took too many steps.
    bool exhausted() const { return calls_ > maxCalls; }

    // Takes tokens from pos on: up to the run of `marker` that closes `need` characters when marker is set, to the
    // end otherwise. False when a marker finds no partner.
    bool inlines(std::vector<Token>& tokens, size_t& pos, QChar marker, int need, const Style& style) {
        // A run of three can nest two ways and both are tried: the calls are counted so that no line, however
        // made, takes long or nests deep (a real line needs a few dozen).
        if (++calls_ > maxCalls)
            return false;
        while (pos < tokens.size()) {
            Token& t = tokens[pos];
            if (t.kind == Token::plain || t.kind == Token::code) {
                Style f = style;
                f.code = t.kind == Token::code;
                add(t.text, f);
                ++pos;
                continue;
            }
            if (t.kind == Token::link) {
                Style f = style;
                f.href = t.href;
                size_t inner = 0;
                if (!inlines(t.children, inner, QChar(), 0, f))
                    return false;
                ++pos;
                continue;
            }
            if (!marker.isNull() && t.marker == marker && t.closes && t.count >= need) {
                use(t, need);
                if (t.count == 0)
                    ++pos;
                return true;
            }
            if (!t.opens || t.count > 3)
                return false;
            const QChar opened = t.marker;
            const int length = t.count;
            use(t, length);
            ++pos;
            if (length < 3) {
                Style f = style;
                (length == 2 ? f.strong : f.emphasis) = true;
                if (!inlines(tokens, pos, opened, length, f))
                    return false;
                continue;
            }
            Style both = style;
            both.strong = both.emphasis = true;
            Style strong = style;
            strong.strong = true;
            Style emphasis = style;
            emphasis.emphasis = true;
            const Mark mark = this->mark();
            const size_t from = pos;
            if (inlines(tokens, pos, opened, 1, both) && inlines(tokens, pos, opened, 2, strong))
                continue;
            undo(mark);
            pos = from;
            if (!(inlines(tokens, pos, opened, 2, both) && inlines(tokens, pos, opened, 1, emphasis)))
                return false;
        }
        return marker.isNull();
    }

private:
    static constexpr int maxCalls = 1000;

    // How far the pieces and the used marker characters had got, to go back there.
    struct Mark {
        qsizetype pieces;
        qsizetype lastLength;
        size_t used;
    };

    void add(const QString& text, const Style& style) {
        if (!pieces.isEmpty() && pieces.back().style == style)
            pieces.back().text += text;
        else
            pieces.append({text, style});
    }

    void use(Token& t, int characters) {
        used_.push_back({&t, t.count});
        t.count -= characters;
    }

    Mark mark() const { return {pieces.size(), pieces.isEmpty() ? 0 : pieces.back().text.size(), used_.size()}; }

    void undo(const Mark& m) {
        pieces.resize(m.pieces);
        if (!pieces.isEmpty())
            pieces.back().text.truncate(m.lastLength);
        while (used_.size() > m.used) {
            used_.back().first->count = used_.back().second;
            used_.pop_back();
        }
    }

    int calls_ = 0;
    // Each marker run whose characters were used, with its count before (the tokens never move while styling).
    std::vector<std::pair<Token*, int>> used_;
};

// The styled pieces of one line; absent when it is malformed, with the reason in problem.
std::optional<QList<Piece>> styled(const QString& line, Problem& problem) {
    std::optional<std::vector<Token>> tokens = tokenize(line, problem);
    if (!tokens)
        return std::nullopt;
    Styler styler;
    size_t pos = 0;
    if (!styler.inlines(*tokens, pos, QChar(), 0, Style())) {
        problem = styler.exhausted() ? Problem::tooComplex : Problem::unpairedMarker;
        return std::nullopt;
    }
    return styler.pieces;
}

} // namespace

QStringList sourceLines(const QString& half) {
    QStringList lines = half.split(QLatin1Char('\n'));
    for (QString& line : lines) {
        // A carriage return before the line feed is part of the line end (a file saved with CRLF).
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.startsWith(QLatin1String("# ")))
            line = QStringLiteral("**") + line.mid(2) + QStringLiteral("**");
    }
    return lines;
}

Text read(const QString& half) {
    const QStringList lines = sourceLines(half);
    Text text;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        Problem problem = Problem::unpairedMarker;
        std::optional<QList<Piece>> pieces = styled(lines[i], problem);
        if (!pieces) {
            text.error = Error{i, problem};
            break;
        }
        text.lines.append(std::move(*pieces));
    }
    if (text.error) {
        text.lines.clear();
        for (const QString& line : std::as_const(lines))
            text.lines.append(line.isEmpty() ? QList<Piece>() : QList<Piece>{Piece{line, Style()}});
    }
    return text;
}

} // namespace InlineMarkdown
