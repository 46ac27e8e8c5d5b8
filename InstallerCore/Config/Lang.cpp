/*
 * Picks the interface language from the first preferred entry alone: "tr-TR" gives Turkish, while
 * an empty list, or "en" followed by "tr", gives English.
 */
#include "Lang.h"

#include "RawValues.h"

Lang Lang::system(const QStringList& preferredLanguages) {
    const QString first = preferredLanguages.isEmpty() ? QString() : preferredLanguages.first();
    return first.toLower().startsWith(QLatin1String("tr")) ? tr : en;
}

std::optional<Lang> Lang::fromRawValue(const QString& raw) {
    return RawValues::parse<Lang>(raw);
}

QString Lang::rawValue() const {
    return value_ == tr ? QStringLiteral("tr") : QStringLiteral("en");
}

QString Lang::displayName() const {
    return value_ == tr ? QStringLiteral("Türkçe") : QStringLiteral("English");
}
