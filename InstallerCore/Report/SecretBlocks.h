#pragma once

#include "Report/LineRules.h"

#include <QString>
#include <QStringView>

#include <vector>

// Secrets that span lines: the body of a private-key block, a YAML block scalar under a secret key, and the value on
// the line after a secret key that stands alone with its colon.
namespace Report::SecretBlocks {

// Whether the line may begin or end a block (a private-key marker, a key line that opens a YAML block scalar, or a
// secret key alone with its colon), given LineRules::candidates of the line. A cheap necessary condition;
// blockLines gives the answer.
bool mayAnchorBlock(QStringView line, LineRules::Mask candidates);

// One line of a block body and what it becomes.
struct BodyLine {
    qsizetype start = 0;     // of the line, in the text
    qsizetype end = 0;       // its end (the line feed or the end of the text)
    QString text;            // the line as redacted (up to restFrom)
    qsizetype restFrom = -1; // when not negative: the rest of the line from here (in the text) follows text, redacted
                             // as a line of its own
};

// Whether the line opens a block that runs on over the following lines: a private-key BEGIN marker without its
// END, a key line that opens a YAML block scalar, or a secret key alone with its colon (the value on the next line).
bool opensBlock(QStringView line);

// For the lines that start at the given positions (sorted, each a line that mayAnchorBlock let through), the body
// lines of the blocks they open or close, sorted by start, each line at most once.
std::vector<BodyLine> blockLines(QStringView text, const std::vector<qsizetype>& anchorLines);

} // namespace Report::SecretBlocks
