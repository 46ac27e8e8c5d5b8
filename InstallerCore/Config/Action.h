/*
 * Wraps an enumeration in a small value type whose implicit conversions both ways let it be
 * assigned from, compared with and switched on like the plain enum.
 */
#pragma once

#include <QString>

#include <array>
#include <optional>

// What a run does.
class Action {
public:
    enum Value : unsigned char { install, update, repair, uninstall };

    constexpr Action(Value value = install) : value_(value) {}
    constexpr operator Value() const { return value_; }

    // Error messages list the choices in this order, and a value left out here cannot be parsed.
    static constexpr std::array<Value, 4> allCases() { return {install, update, repair, uninstall}; }
    static std::optional<Action> fromRawValue(const QString& raw);

    QString rawValue() const;

private:
    Value value_;
};
