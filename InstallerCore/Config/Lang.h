#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <optional>

// The interface language: Turkish or English.
class Lang {
public:
    enum Value : unsigned char { tr, en };

    constexpr Lang(Value value = en) : value_(value) {}
    constexpr operator Value() const { return value_; }

    static constexpr std::array<Value, 2> allCases() { return {tr, en}; }

    // "tr" when the most preferred language begins with "tr" (any case), otherwise "en".
    static Lang system(const QStringList& preferredLanguages);
    // Exact, case-sensitive match of "tr" or "en".
    static std::optional<Lang> fromRawValue(const QString& raw);

    QString rawValue() const;
    QString displayName() const;

    // Picks the Turkish or the English text of a pair.
    QString t(const QString& trText, const QString& enText) const { return value_ == en ? enText : trText; }

private:
    Value value_;
};
