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

// The step title of a "==> [n] title" heading, or absent.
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
