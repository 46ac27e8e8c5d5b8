/*
 * Turns the line rules' optional result into a plain string.
 */
#include "PlainRules.h"

#include "Report/LineRules.h"

namespace PlainRules {

// When the rules return no value, the line comes back unchanged.
QString apply(QStringView line) {
    return Report::LineRules::applyEveryRule(line).value_or(line.toString());
}

} // namespace PlainRules
