#pragma once

#include <QStringView>

#include <limits>
#include <optional>

namespace Integer {

// A decimal integer written as an optional "+" or "-" and ASCII digits only (no spaces, no separators), within
// [min, max]; absent for anything else, including a number too large for 64 bits.
std::optional<qint64> parse(QStringView text, qint64 min, qint64 max);

// The same for a number that must fit an int.
inline std::optional<int> parseInt(QStringView text, int min = std::numeric_limits<int>::min(),
                                   int max = std::numeric_limits<int>::max()) {
    const std::optional<qint64> value = parse(text, min, max);
    return value ? std::optional<int>(int(*value)) : std::nullopt;
}

} // namespace Integer
