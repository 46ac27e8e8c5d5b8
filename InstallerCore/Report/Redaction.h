#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

// The redaction engine behind Report::redact, shared by the report's contents.
namespace Report::Redaction {

// Number of redaction rules; they run in this order on every line.
inline constexpr int ruleCount = 7;

// The secrets a line is searched for as plain text: every non-empty entry, split at line breaks (a secret that
// spans lines is removed line by line), in the order given.
QStringList knownParts(const QStringList& known);

// Redacts text line by line: the known parts first (plain, case-sensitive), then the rules in order.
// Answers text itself (shared, not copied) when nothing changes; a big text is shared out over a few threads.
QString redact(const QString& text, const QStringList& parts);

// Runs the rules alone on one line (no line feed inside), in order, without any pre-check.
// For tests that hold the fast path against the plain one.
QString applyRulesPlain(QStringView line);

} // namespace Report::Redaction
