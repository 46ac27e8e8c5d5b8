// Redaction of a whole text, one line at a time.
//
// Each line first loses the known secrets it holds (KnownSecrets), in one pass: every occurrence of every part
// (overlapping ones merged, so the longest goes whole) becomes one mark, and nothing is ever searched for inside a
// mark. The seven line rules (LineRules) then run in order, each only where its pre-check holds; when a rule changes
// a line, the pre-checks are taken again on the changed line before the next rule. The result is therefore exactly
// that of running all seven expressions on every line.
//
// The added rules (SecretForms) come after the seven: they find secret spans in the line the rules were given, and
// whatever the seven left of those spans in the clear becomes a mark too. Bodies of private-key blocks and of YAML
// block scalars under a secret key, and the value on the line after a secret key that stands alone, are found
// across lines (SecretBlocks) and replace those lines' own results.
//
// A known secret may also be split over lines that a backslash continues (echo O0MO\ and EqMq on the next line):
// such lines are joined for the known-secret search, and each line's piece of a secret found across the join is
// marked on its own line.
#include "Report/Redaction.h"
#include "Report/KnownSecrets.h"
#include "Report/LineRules.h"
#include "Report/SecretBlocks.h"
#include "Report/SecretForms.h"

#include <optional>
#include <vector>

namespace Report {

namespace {

using KnownSecrets::Range;
using KnownSecrets::SplitPiece;

// ---- One line ----------------------------------------------------------------------------------------------------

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

// Removes the known parts (when the line holds one of them) and applies the rules the pre-checks let through;
// absent when the line stays as it is. formBits are the added rules' candidates on line.
std::optional<QString> redactLine(QStringView line, bool holdsKnown, const QStringList& parts, std::uint32_t formBits,
                                  const std::vector<Range>& extra = {}) {
    QString current;
    bool changed = false;
    unsigned flags = 0;
    if (holdsKnown || !extra.empty()) {
        current = KnownSecrets::replace(line, parts, extra);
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
            QString out = LineRules::applyWithSpans(changed ? QStringView(current) : line, found);
            if (out == line)
                return std::nullopt;
            return out;
        }
    }
    flags = LineRules::candidates(changed ? QStringView(current) : line);
    for (int r = 0; r < LineRules::count; ++r) {
        if (!(flags & (1u << r)))
            continue;
        std::optional<QString> out = LineRules::apply(r, changed ? QStringView(current) : line);
        if (!out)
            continue;
        current = std::move(*out);
        changed = true;
        flags = LineRules::candidates(current);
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

// The ranges of the pieces in the line that starts at lineStart; piece moves past them.
std::vector<Range> piecesOfLine(std::vector<SplitPiece>::const_iterator& piece,
                                std::vector<SplitPiece>::const_iterator end, qsizetype lineStart) {
    std::vector<Range> hits;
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
        const std::vector<Range> extra = split.empty() ? std::vector<Range>() : piecesOfLine(piece, split.cend(), pos);
        const QStringView line(d + pos, end - pos);
        const std::uint32_t formBits = SecretForms::candidates(line);
        if (formBits != 0 && SecretBlocks::mayAnchorBlock(line, formBits))
            blocks.push_back(pos);
        if (holdsKnown || !extra.empty() || formBits != 0 || LineRules::candidates(line) != 0) {
            if (std::optional<QString> out = redactLine(line, holdsKnown, parts, formBits, extra))
                edits.push_back({pos, end, std::move(*out)});
        }
        pos = end + 1;
    }
}

// Puts the block bodies into the edits: a body line replaces the line's own edit. The body lines come from the
// text as it was, so the known parts they keep (beside a key's body) are taken out here, and the rest of a line
// whose first word was a value is redacted as a line of its own.
void mergeBodies(QStringView text, std::vector<Edit>& edits, const std::vector<SecretBlocks::BodyLine>& bodies,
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
        QString line = KnownSecrets::replace(b->text, parts);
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

} // namespace

namespace Redaction {

QString redact(const QString& text, const QStringList& parts) {
    const QStringView view(text);
    const std::vector<qsizetype> knownLines = KnownSecrets::linesHolding(view, parts);
    const std::vector<SplitPiece> split = KnownSecrets::splitPieces(view, parts);

    std::vector<Edit> edits;
    std::vector<qsizetype> anchors;
    redactLines(view, knownLines, split, parts, edits, anchors);
    if (!anchors.empty())
        mergeBodies(view, edits, SecretBlocks::blockLines(view, anchors), parts);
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

} // namespace Redaction

QString redact(const QString& text, const QStringList& known) {
    return Redaction::redact(text, KnownSecrets::parts(known));
}

} // namespace Report
