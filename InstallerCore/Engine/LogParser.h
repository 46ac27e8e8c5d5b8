#pragma once

#include "Failure.h"

#include <QRegularExpression>
#include <QString>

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

} // namespace LogParser
