#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

namespace Report {

// The text with every known secret (each entry of known) and every password, token, key and setup code the rules
// find replaced.
QString redact(const QString& text, const QStringList& known);

} // namespace Report

// The redaction engine behind Report::redact, shared by the report's contents.
namespace Report::Redaction {

// Number of the first redaction rules, the seven that run in this order on every line; the added rules
// (SecretForms) take away what these leave of a secret.
inline constexpr int ruleCount = 7;

// The secrets a line is searched for as plain text: every non-empty entry, split at line breaks (a secret that
// spans lines is removed line by line), in the order given, each also in its other Unicode normalisation forms
// (composed, decomposed and their compatibility forms), so a secret is found however the log wrote it.
QStringList knownParts(const QStringList& known);

// Redacts text: the known parts first (plain, case-sensitive, all of them in one pass per line, and across lines
// that a backslash continues), then the rules in order, then the added rules and the blocks that span lines.
// Answers text itself (shared, not copied) when nothing changes.
QString redact(const QString& text, const QStringList& parts);

// Runs the line rules alone on one line (no line feed inside), the seven in order and the added ones after them,
// without any pre-check. For tests that hold the fast path against the plain one.
QString applyRulesPlain(QStringView line);

} // namespace Report::Redaction
