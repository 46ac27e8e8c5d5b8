#pragma once

#include "Report/KnownSecrets.h"

#include <QString>
#include <QStringList>

namespace Report {

// The text with every known secret (each entry of known) and every password, token, key and setup code the rules
// find replaced.
QString redact(const QString& text, const QStringList& known);

} // namespace Report

// The redaction of a whole text behind Report::redact, shared by the report's contents.
namespace Report::Redaction {

// Redacts text line by line: the known secrets first (all of them in one pass per line, and across lines that a
// backslash continues), then the line rules, and the blocks that span lines. Answers text itself (shared, not copied)
// when nothing changes.
QString redact(const QString& text, const KnownSecrets& known);

} // namespace Report::Redaction
