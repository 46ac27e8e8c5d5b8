/*
 * Turns an action into its configuration text and back: rawValue() holds the spellings, and
 * fromRawValue() searches them through RawValues::parse() for an exact match.
 */
#include "Action.h"

#include "RawValues.h"

std::optional<Action> Action::fromRawValue(const QString& raw) {
    return RawValues::parse<Action>(raw);
}

QString Action::rawValue() const {
    switch (value_) {
    case install:
        return QStringLiteral("install");
    case update:
        return QStringLiteral("update");
    case repair:
        return QStringLiteral("repair");
    case uninstall:
        return QStringLiteral("uninstall");
    }
    return {};
}
