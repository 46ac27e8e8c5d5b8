#pragma once

#include "Report/SecretForms.h"

#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

// The seven line rules: a password, token or secret option, the product's tokens and signed tokens, key = value,
// HTTP authorisation values, the password of credentials in a URL, and setup codes. They run in this order on every
// line; each has a cheap pre-check, so a line is matched only against the rules that may change it.
namespace Report::LineRules {

inline constexpr int count = 7;

// The rules (as bits, rule r is bit r, 0-based) whose pre-check holds for the line: a necessary condition found by
// one scan of the line. Never leaves out a rule that would change the line; may let through one that does not.
unsigned candidates(QStringView line);

// Replaces every match of the rule (0-based) in line; absent when there is none.
std::optional<QString> apply(int rule, QStringView line);

// The seven rules on line, then every code unit of the spans (the secrets the added rules found in line) that they
// left in the clear is taken away. The seven rules' own output is kept as it is; the spans only ever take more away.
QString applyWithSpans(QStringView line, const std::vector<SecretForms::Span>& spans);

} // namespace Report::LineRules
