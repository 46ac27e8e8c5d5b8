/*
 * Each character is checked before Qt converts the text, because toLongLong alone would ignore
 * surrounding spaces.
 */
#include "Integer.h"

#include <QString>

namespace Integer {

std::optional<qint64> parse(QStringView text, qint64 min, qint64 max) {
    QStringView digits = text;
    if (digits.startsWith(QLatin1Char('+')) || digits.startsWith(QLatin1Char('-')))
        digits = digits.mid(1);
    if (digits.isEmpty())
        return std::nullopt;
    for (QChar c : digits)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    bool ok = false;
    // The minus stays in, so the lowest 64-bit value, whose magnitude alone would overflow, still
    // parses.
    const qint64 value = (text.startsWith(QLatin1Char('+')) ? digits : text).toLongLong(&ok, 10);
    if (!ok || value < min || value > max)
        return std::nullopt;
    return value;
}

} // namespace Integer
