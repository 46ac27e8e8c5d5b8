#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// For the small value types written as text (Lang, Action): each lists its values with allCases() and writes one
// with rawValue().
namespace RawValues {

// The value whose raw value is exactly raw (case-sensitive), or absent.
template <typename T> std::optional<T> parse(const QString& raw) {
    for (const auto value : T::allCases())
        if (T(value).rawValue() == raw)
            return T(value);
    return std::nullopt;
}

// Every raw value in order, joined by ", " (for messages: "tr, en").
template <typename T> QString list() {
    QStringList names;
    for (const auto value : T::allCases())
        names << T(value).rawValue();
    return names.join(QStringLiteral(", "));
}

} // namespace RawValues
