#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <utility>
#include <vector>

namespace Report {

// The secrets given by value (the administrator password, a setup code), prepared for the search: found as plain
// text, case-sensitive, in every Unicode normalisation form, also when a backslash-continued line splits one.
class KnownSecrets {
public:
    // A half-open range of code units in a line.
    using Range = std::pair<qsizetype, qsizetype>;

    // A piece of a known secret that spans continued lines: the line it lies in (its start) and its range there.
    struct SplitPiece {
        qsizetype lineStart = 0;
        Range range;
    };

    KnownSecrets() = default;

    // Every non-empty entry, split at line breaks (a secret that spans lines is removed line by line), in the order
    // given, each also in its other Unicode normalisation forms (composed, decomposed and their compatibility
    // forms), so a secret is found however the log wrote it.
    explicit KnownSecrets(const QStringList& known);

    // A position in every line of text that holds one of the secrets, sorted; at most one per line and secret.
    std::vector<qsizetype> linesHolding(QStringView text) const;

    // Every occurrence of every secret in one pass over the line (no line feed inside), and the extra ranges given
    // (the line's pieces of secrets split over continued lines): overlapping occurrences (one that starts inside
    // another, or the same secret twice) become one "[redacted]", touching ones stay two. Marks are never searched,
    // so the result is at most ten characters per character of the line.
    QString replace(QStringView line, const std::vector<Range>& extra = {}) const;

    // The pieces of the secrets that run over the join of backslash-continued lines, sorted by line. The continued
    // lines of one command are joined without their backslashes (as the shell joins them) and searched for every
    // secret; an occurrence that crosses a join leaves a piece in each line it touches (never the backslash).
    std::vector<SplitPiece> splitPieces(QStringView text) const;

private:
    QStringList parts_;
};

} // namespace Report
