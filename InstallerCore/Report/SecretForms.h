#pragma once

#include <QString>
#include <QStringView>

#include <cstdint>
#include <vector>

// Secret forms the seven line rules do not cover. Each added rule finds the spans of a line that hold a secret;
// the redaction replaces whatever the seven rules left of those spans. SecretBlocks finds the secrets that span
// lines.
namespace Report::SecretForms {

// A half-open range of code units in a line.
struct Span {
    qsizetype start = 0;
    qsizetype end = 0;
};

// Names of the added line rules, in table order (for test and failure messages).
int ruleCount();
const char* ruleName(int rule);

// The added rules (as bits, rule r is bit r) that may match the line: one scan for the literal anchors the rule
// table gives for each rule, folded the way the rules match (Unicode case folding with Turkish i and German ß).
// Never leaves out a rule that would match; may let through one that does not.
std::uint32_t candidates(QStringView line);

// Appends the secret spans of the rules in the mask, in no particular order, possibly overlapping.
void spans(QStringView line, std::uint32_t rules, std::vector<Span>& out);

// The pattern of a key name that holds a secret key word (password, token, api key, parola …), as the rules built
// on a key word match it.
const QString& keyNamePattern();

// The added rules built on a secret key word, and the rule of a private key written on one line (as bits).
std::uint32_t keyRules();
std::uint32_t privateKeyRule();

} // namespace Report::SecretForms
