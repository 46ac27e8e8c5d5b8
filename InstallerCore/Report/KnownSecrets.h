#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <utility>
#include <vector>

// The search for secrets given by value (the administrator password, a setup code): found as plain text,
// case-sensitive, in every Unicode normalisation form, also when a backslash-continued line splits one.
namespace Report::KnownSecrets {

// A half-open range of code units in a line.
using Range = std::pair<qsizetype, qsizetype>;

// The secrets a line is searched for as plain text: every non-empty entry, split at line breaks (a secret that
// spans lines is removed line by line), in the order given, each also in its other Unicode normalisation forms
// (composed, decomposed and their compatibility forms), so a secret is found however the log wrote it.
QStringList parts(const QStringList& known);

// A position in every line of text that holds one of the parts, sorted; at most one per line and part. A line
// without any part is left alone by the known-part step, whatever the order of the parts.
std::vector<qsizetype> linesHolding(QStringView text, const QStringList& parts);

// Every occurrence of every part (no line feed inside) in one pass over the line, and the extra ranges given (the
// line's pieces of secrets split over continued lines): overlapping occurrences (a part that starts inside another,
// or the same part twice) become one "[redacted]", touching ones stay two. Marks are never searched, so the result
// is at most ten characters per character of the line.
QString replace(QStringView line, const QStringList& parts, const std::vector<Range>& extra = {});

// A piece of a known secret that spans continued lines: the line it lies in (its start) and its range there.
struct SplitPiece {
    qsizetype lineStart = 0;
    Range range;
};

// The pieces of the parts that run over the join of backslash-continued lines, sorted by line. The continued lines
// of one command are joined without their backslashes (as the shell joins them) and searched for every part; an
// occurrence that crosses a join leaves a piece in each line it touches (never the backslash).
std::vector<SplitPiece> splitPieces(QStringView text, const QStringList& parts);

} // namespace Report::KnownSecrets
