#pragma once

#include "Failure.h"

#include <QByteArrayView>
#include <QRegularExpression>
#include <QString>
#include <QStringView>

#include <optional>

// Reads the install script's output: cleans lines, recognises step headings, finds the failure of a run.
namespace LogParser {

// OV-<version-like>-L<digits>; the first (leftmost, greedy) match in a line is the error code.
const QRegularExpression& codePattern();

// Removes OSC sequences, CSI sequences and every carriage return, also the sequences that removing others brings
// together: cleaning the result again changes nothing.
QString strip(const QString& line);

// Where a step stands in its run, as a "[k/n]" counter says: step number of total (1 <= number <= total).
struct StepCount {
    int number = 0;
    int total = 0;
    bool operator==(const StepCount&) const = default;
};

// A step heading: its title and, when its counter is "[k/n]", its count.
struct Step {
    QString title;
    std::optional<StepCount> count;
    bool operator==(const Step&) const = default;
};

// The heading of a "==> title", "==> [k] title" or "==> [k/n] title" line, or absent. A counter is whatever stands in
// the brackets; it is a count only as "k/n" with both numbers written in at most four digits and 1 <= k <= n.
std::optional<Step> heading(const QString& line);
// The title of heading(line).
std::optional<QString> step(const QString& line);

// The failure the whole output explains: from the last error line on, its fix and code; absent without an error line.
std::optional<Failure> failure(const QString& output);

// The failure after one more line of output: current is what failure() answers for the lines read so far, line is
// the next one, raw and without its line feed. failure() is this, line by line, over the output split at its line
// feeds, so a run can find its failure while its output streams by, keeping nothing else.
void readLine(std::optional<Failure>& current, QStringView line);
// The same for a line as the script's bytes: decoded as UTF-8 (bad bytes as U+FFFD) only when it can change the
// failure, so plain lines cost a look at their bytes.
void readLine(std::optional<Failure>& current, QByteArrayView line);

} // namespace LogParser
