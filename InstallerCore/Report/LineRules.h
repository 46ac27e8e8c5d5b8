#pragma once

#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>

// The rules that find secrets inside one line, as one table. A row says what the rule matches, what of the match is
// the secret, and the anchors (literal text and character classes) that every match holds; the pre-check of every
// rule is one scan of the line for all the anchors at once.
//
// A rule either rewrites its matches with a template (these run first, in table order, each on the line as the ones
// before left it) or marks the secret part of its matches in the line the rules were given; whatever the rewriting
// rules left of a marked part in the clear is taken away as well.
namespace Report::LineRules {

// A set of rules, rule r as bit r.
using Mask = std::uint32_t;

// The rules whose pre-check holds for the line, folded the way the rules match (Unicode case folding, the Turkish
// dotted and dotless i, the German ß). Never leaves out a rule that would match; may let through one that does not.
Mask candidates(QStringView line);

// The line (no line feed inside) with the secrets the rules find taken away; absent when it stays as it is. Only the
// rules in candidates, which is candidates(line), run; after a rewriting rule changes the line, the rules still to
// come are those whose pre-check holds for the changed line.
std::optional<QString> apply(QStringView line, Mask candidates);

// The same with every rule run on the line whatever its pre-check says: the slow way, whose result the pre-checks
// must never change.
std::optional<QString> applyEveryRule(QStringView line);

// The line with every lone surrogate, which makes the expressions refuse the whole line, replaced by U+FFFD (one
// code unit for one, so positions stay); absent when it has none.
std::optional<QString> withoutLoneSurrogates(QStringView line);

// The pattern of a key name that holds a secret key word (password, token, api key, parola …), as the rules on a
// key word match it.
const QString& keyNamePattern();

// The rules that find a value after a key word, and the one that finds a private key written on one line.
Mask keyWordRules();
Mask privateKeyRule();

} // namespace Report::LineRules
