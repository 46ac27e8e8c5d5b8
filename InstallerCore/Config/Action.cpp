#include "Action.h"

std::optional<Action> Action::fromRawValue(const QString& raw) {
    for (Value v : allCases())
        if (Action(v).rawValue() == raw)
            return Action(v);
    return std::nullopt;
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
