#include "LogParser.h"

#include "Util/Text.h"

#include <QStringView>

#include <algorithm>
#include <cstring>
#include <string_view>

namespace LogParser {

namespace {

constexpr char16_t ESC = 0x1B, BEL = 0x07, CR = 0x0D;

// The words that open the parts of a failure, in both languages, in UTF-8. The byte checks below and the reading of
// a line both come from this table: a word added here is found by both.
struct Opener {
    std::string_view word; // with its trailing space
    bool opensFailure;     // an error line; otherwise the fix of the failure already open
};
constexpr Opener openers[] = {
    {"HATA: ", true},
    {"ERROR: ", true},
    {"\xc3\x87\xc3\xb6z\xc3\xbcm: ", false}, // "Çözüm: "
    {"Fix: ", false},
};
// Every error code starts with these bytes; codePattern() reads the rest.
constexpr std::string_view codeStart = "OV-";

QByteArrayView bytes(std::string_view word) {
    return QByteArrayView(word.data(), qsizetype(word.size()));
}

// An opener without its trailing space: a bare "ERROR:" at the end of a trimmed line still opens a failure.
QByteArrayView bare(std::string_view word) {
    return bytes(word.substr(0, word.size() - 1));
}

struct TextOpener {
    QString word;
    bool opensFailure;
};

const QList<TextOpener>& textOpeners() {
    static const QList<TextOpener> list = [] {
        QList<TextOpener> out;
        for (const Opener& o : openers)
            out.append({QString::fromUtf8(bytes(o.word)), o.opensFailure});
        return out;
    }();
    return list;
}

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

// A number of one to four ASCII digits.
std::optional<int> smallNumber(QStringView digits) {
    if (digits.isEmpty() || digits.size() > 4)
        return std::nullopt;
    int n = 0;
    for (const QChar c : digits) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        n = n * 10 + (c.unicode() - u'0');
    }
    return n;
}

// The count of a counter's text (what stands between its brackets): "k/n" with 1 <= k <= n.
std::optional<StepCount> stepCount(QStringView counter) {
    const qsizetype slash = counter.indexOf(QLatin1Char('/'));
    if (slash < 0)
        return std::nullopt;
    const std::optional<int> number = smallNumber(counter.first(slash));
    const std::optional<int> total = smallNumber(counter.sliced(slash + 1));
    if (!number || !total || *number < 1 || *number > *total)
        return std::nullopt;
    return StepCount{*number, *total};
}

bool startsWith(QByteArrayView text, QByteArrayView prefix) {
    return text.size() >= prefix.size() && std::memcmp(text.data(), prefix.data(), size_t(prefix.size())) == 0;
}

// Whether the bytes of word occur in line in their order, with anything between them. Cleaning only takes characters
// out, and decoding turns every valid sequence into the character it encodes and nothing else into ASCII: a cleaned
// line can hold a word only where its raw bytes hold the word's bytes in this way.
bool holdsInOrder(QByteArrayView line, QByteArrayView word) {
    qsizetype at = 0;
    for (const char c : word) {
        const auto* found = static_cast<const char*>(std::memchr(line.data() + at, c, size_t(line.size() - at)));
        if (!found)
            return false;
        at = found - line.data() + 1;
    }
    return true;
}

// Whether a line of bytes can change the failure. Without ESC and carriage returns cleaning changes nothing, and
// decoding leaves every ASCII byte as it is and never makes one (bad bytes become U+FFFD): the prefixes and the code,
// all ASCII, are then found in the bytes as in the text. Trimming takes spaces and tabs, and Unicode spaces, which
// are not ASCII: a line whose first byte after spaces and tabs is from 0x80 on is read in full, and so is one with
// ESC or CR anywhere that holds the bytes of a prefix or a code in their order.
bool canChangeFailure(QByteArrayView line, bool hasFailure) {
    const char* data = line.data();
    const auto size = size_t(line.size());
    if (size == 0)
        return false;
    // Every prefix holds a colon and every code a hyphen, which neither decoding nor cleaning ever makes.
    if (!std::memchr(data, ':', size) && !(hasFailure && std::memchr(data, '-', size)))
        return false;
    if (std::memchr(data, ESC, size) || std::memchr(data, CR, size)) {
        for (const Opener& o : openers)
            if ((o.opensFailure || hasFailure) && holdsInOrder(line, bare(o.word)))
                return true;
        return hasFailure && holdsInOrder(line, bytes(codeStart));
    }
    qsizetype start = 0;
    while (start < line.size() && (data[start] == ' ' || data[start] == '\t'))
        ++start;
    const QByteArrayView t = line.sliced(start);
    if (t.isEmpty())
        return false;
    if (static_cast<unsigned char>(t.front()) >= 0x80)
        return true;
    for (const Opener& o : openers)
        if (o.opensFailure ? startsWith(t, bare(o.word)) : hasFailure && startsWith(t, bytes(o.word)))
            return true;
    return hasFailure && t.indexOf(bytes(codeStart)) >= 0;
}

} // namespace

const QRegularExpression& codePattern() {
    static const QRegularExpression re(QLatin1String(codeStart.data(), qsizetype(codeStart.size())) +
                                       QStringLiteral("[A-Za-z0-9._+-]+-L[0-9]+"));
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
    // Every sequence starts with ESC: while the kept text holds none, no character can end one.
    QString out(n, Qt::Uninitialized);
    QChar* o = out.data();
    std::copy(s, s + first, o);
    qsizetype len = first;
    qsizetype escapes = 0; // ESC characters in o[0, len)
    for (qsizetype i = first; i < n; ++i) {
        if (escapes == 0) {
            // Up to the next ESC or CR nothing can go: taken at once.
            qsizetype next = i;
            while (next < n && s[next].unicode() != ESC && s[next].unicode() != CR)
                ++next;
            std::copy(s + i, s + next, o + len);
            len += next - i;
            i = next;
            if (i == n)
                break;
        }
        const char16_t c = s[i].unicode();
        if (c == CR)
            continue;
        o[len++] = s[i];
        if (c == ESC)
            ++escapes;
        if (escapes == 0)
            continue;
        const qsizetype start = sequenceEndingAt(o, len);
        if (start < len) {
            escapes -= std::count(o + start, o + len, QChar(ESC));
            len = start;
        }
    }
    out.truncate(len);
    return out;
}

std::optional<Step> heading(const QString& line) {
    const QString t = strip(line).trimmed();
    if (!t.startsWith(QLatin1String("==> ")))
        return std::nullopt;
    QStringView s = QStringView(t).mid(4);
    std::optional<StepCount> count;
    if (s.startsWith(QLatin1Char('['))) {
        const qsizetype close = s.indexOf(QLatin1Char(']'));
        if (close >= 0) {
            count = stepCount(s.mid(1, close - 1));
            s = Text::trimSpaces(s.mid(close + 1));
        }
    }
    if (s.isEmpty())
        return std::nullopt;
    return Step{s.toString(), count};
}

std::optional<QString> step(const QString& line) {
    std::optional<Step> found = heading(line);
    if (!found)
        return std::nullopt;
    return std::move(found->title);
}

std::optional<Failure> failure(const QString& output) {
    std::optional<Failure> current;
    for (QStringView line : QStringView(output).split(QLatin1Char('\n')))
        readLine(current, line);
    return current;
}

void readLine(std::optional<Failure>& current, QStringView line) {
    const QString cleaned = strip(line.toString());
    const QStringView t = Text::trimSpaces(cleaned);
    // A bare "ERROR:" loses its space to the trimming; it still opens a failure, with an empty message.
    for (const TextOpener& o : textOpeners())
        if (o.opensFailure)
            if (const auto message = afterErrorPrefix(t, o.word))
                current = Failure{*message, {}, {}};
    if (!current)
        return;
    for (const TextOpener& o : textOpeners())
        if (!o.opensFailure && t.startsWith(o.word))
            current->fix = t.mid(o.word.size()).toString();
    if (t.contains(QLatin1String(codeStart.data(), qsizetype(codeStart.size())))) {
        const QRegularExpressionMatch m = codePattern().match(t);
        if (m.hasMatch())
            current->code = m.captured(0);
    }
}

void readLine(std::optional<Failure>& current, QByteArrayView line) {
    if (!canChangeFailure(line, current.has_value()))
        return;
    readLine(current, QString::fromUtf8(line));
}

} // namespace LogParser
