/*
 * Redacts a line in one of two ways: spans found by the secret search go to applyWithSpans,
 * otherwise each rule in index order gets the result of the one before.
 */
#include "PlainRules.h"

#include "Report/LineRules.h"
#include "Report/SecretForms.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace PlainRules {

QString apply(QStringView line) {
    using namespace Report;
    std::vector<SecretForms::Span> found;
    SecretForms::spans(line, ~std::uint32_t(0), found);
    if (!found.empty())
        return LineRules::applyWithSpans(line, found);
    QString current = line.toString();
    for (int rule = 0; rule < LineRules::count; ++rule)
        if (std::optional<QString> out = LineRules::apply(rule, current))
            current = std::move(*out);
    return current;
}

} // namespace PlainRules
