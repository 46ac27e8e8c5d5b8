// Redaction of a whole text, one line at a time.
//
// Each line first loses the known secrets it holds (KnownSecrets), in one pass: every occurrence of every secret
// (overlapping ones merged, so the longest goes whole) becomes one mark, and nothing is ever searched for inside a
// mark. The line rules (LineRules) then run where their pre-checks let them. Bodies of private-key blocks and of YAML
// block scalars under a secret key, and the value on the line after a secret key that stands alone, are found across
// lines (SecretBlocks) and replace those lines' own results.
//
// A known secret may also be split over lines that a backslash continues (echo O0MO\ and EqMq on the next line):
// such lines are joined for the known-secret search, and each line's piece of a secret found across the join is
// marked on its own line.
#include "Report/Redaction.h"

#include "Report/KnownSecrets.h"
#include "Report/LineRules.h"
#include "Report/SecretBlocks.h"

#include <optional>
#include <vector>

namespace Report {

namespace {

using Range = KnownSecrets::Range;
using SplitPiece = KnownSecrets::SplitPiece;

// ---- One line ----------------------------------------------------------------------------------------------------

// Removes the known secrets (when the line holds one of them, or extra pieces of them) and applies the line rules;
// absent when the line stays as it is. rules are LineRules::candidates of line.
std::optional<QString> redactLine(QStringView line, bool holdsKnown, const KnownSecrets& known, LineRules::Mask rules,
                                  const std::vector<Range>& extra = {}) {
    QString current;
    bool changed = false;
    if (holdsKnown || !extra.empty()) {
        current = known.replace(line, extra);
        changed = current != line;
    }
    if (std::optional<QString> matchable = LineRules::withoutLoneSurrogates(changed ? QStringView(current) : line)) {
        current = std::move(*matchable);
        changed = true;
    }
    if (changed)
        rules = LineRules::candidates(current);
    if (std::optional<QString> out = LineRules::apply(changed ? QStringView(current) : line, rules))
        return out;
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

// Redacts every line of the text. knownLines holds, sorted, a position in every line that holds a known secret; split
// holds the pieces of known secrets split over continued lines. The starts of lines that may open or close a block
// spanning lines go to blocks.
void redactLines(QStringView text, const std::vector<qsizetype>& knownLines, const std::vector<SplitPiece>& split,
                 const KnownSecrets& known, std::vector<Edit>& edits, std::vector<qsizetype>& blocks) {
    const char16_t* d = text.utf16();
    auto holding = knownLines.begin();
    auto piece = split.cbegin();
    qsizetype pos = 0;
    while (pos < text.size()) {
        qsizetype end = QStringView(d + pos, text.size() - pos).indexOf(u'\n');
        end = end < 0 ? text.size() : pos + end;
        bool holdsKnown = false;
        while (holding != knownLines.end() && *holding < end) {
            holdsKnown = true;
            ++holding;
        }
        const std::vector<Range> extra = split.empty() ? std::vector<Range>() : piecesOfLine(piece, split.cend(), pos);
        const QStringView line(d + pos, end - pos);
        const LineRules::Mask rules = LineRules::candidates(line);
        if (rules != 0 && SecretBlocks::mayAnchorBlock(line, rules))
            blocks.push_back(pos);
        if (holdsKnown || !extra.empty() || rules != 0) {
            if (std::optional<QString> out = redactLine(line, holdsKnown, known, rules, extra))
                edits.push_back({pos, end, std::move(*out)});
        }
        pos = end + 1;
    }
}

// Puts the block bodies into the edits: a body line replaces the line's own edit. The body lines come from the
// text as it was, so the known secrets they keep (beside a key's body) are taken out here, and the rest of a line
// whose first word was a value is redacted as a line of its own.
void mergeBodies(QStringView text, std::vector<Edit>& edits, const std::vector<SecretBlocks::BodyLine>& bodies,
                 const KnownSecrets& known) {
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
        QString line = known.replace(b->text);
        if (b->restFrom >= 0) {
            const QStringView rest = text.mid(b->restFrom, b->end - b->restFrom);
            const std::optional<QString> out = redactLine(rest, true, known, LineRules::candidates(rest));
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

QString redact(const QString& text, const KnownSecrets& known) {
    const QStringView view(text);
    const std::vector<qsizetype> knownLines = known.linesHolding(view);
    const std::vector<SplitPiece> split = known.splitPieces(view);

    std::vector<Edit> edits;
    std::vector<qsizetype> anchors;
    redactLines(view, knownLines, split, known, edits, anchors);
    if (!anchors.empty())
        mergeBodies(view, edits, SecretBlocks::blockLines(view, anchors), known);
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
    return Redaction::redact(text, KnownSecrets(known));
}

} // namespace Report
