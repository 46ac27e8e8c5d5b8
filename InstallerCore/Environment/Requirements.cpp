/*
 * Takes the oldest accepted Compose from a payload's requirements file and weighs a printed
 * Compose version against it. composeMinimumIn loads the file for composeMinimum; judge reads the
 * printed text with composeVersion. The two parsers fail differently: an unreadable minimum is
 * absent and turns the comparison off, while an unreadable printed version becomes 0.0 and counts
 * as too old for any minimum above that.
 */
#include "Requirements.h"

#include "Util/Integer.h"
#include "Util/Paths.h"
#include "Util/SmallFile.h"

#include <QList>

namespace Requirements {

namespace {

constexpr qint64 fileLimit = qint64(64) * 1024;
constexpr QByteArrayView composeMinimumName = "COMPOSE_MINIMUM=";

// The loop refuses signs, spaces and non-ASCII digits before parseInt sees them; an empty text
// passes the loop and is left to parseInt.
std::optional<int> number(QStringView digits) {
    for (const QChar c : digits)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    return Integer::parseInt(digits, 0);
}

} // namespace

QString file(const QString& payload) {
    return Paths::join(payload, QStringLiteral("lib/requirements.sh"));
}

std::optional<Minimum> composeMinimum(const QByteArray& text) {
    std::optional<QByteArray> value;
    for (const QByteArray& line : text.split('\n'))
        if (line.startsWith(composeMinimumName))
            value = line.mid(composeMinimumName.size());
    if (!value)
        return std::nullopt;
    const QString given = QString::fromLatin1(*value);
    const qsizetype dot = given.indexOf(QLatin1Char('.'));
    if (dot < 0)
        return std::nullopt;
    const std::optional<int> major = number(QStringView(given).left(dot));
    // Everything after the first dot must be digits, so "2.20" reads as 2 and 20 while "2.20.3"
    // gives no minimum.
    const std::optional<int> minor = number(QStringView(given).mid(dot + 1));
    if (!major || !minor)
        return std::nullopt;
    return Minimum{{*major, *minor}, given};
}

std::optional<Minimum> composeMinimumIn(const QString& payload) {
    const SmallFile::Result read = SmallFile::read(file(payload), fileLimit);
    return read.bytes ? composeMinimum(*read.bytes) : std::nullopt;
}

Version composeVersion(const QString& printed) {
    QStringView text(printed);
    if (text.startsWith(QLatin1Char('v')))
        text = text.mid(1);
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    // Without a dot the script takes the whole text for both numbers.
    const QStringView majorText = dot < 0 ? text : text.left(dot);
    QStringView minorText = dot < 0 ? text : text.mid(dot + 1);
    // For "v2.29.1" the minor text is "29.1" at this point and is cut to "29".
    if (const qsizetype next = minorText.indexOf(QLatin1Char('.')); next >= 0)
        minorText = minorText.left(next);
    const std::optional<int> major = number(majorText);
    const std::optional<int> minor = number(minorText);
    if (!major || !minor)
        return {};
    return {*major, *minor};
}

Compose judge(const std::optional<QString>& composeVersion, const std::optional<Minimum>& minimum) {
    // Printing nothing is no version either.
    if (!composeVersion || composeVersion->trimmed().isEmpty())
        return Compose::missing;
    // The qualifier is needed because the parameter hides the function of the same name. Numbers
    // are compared, not text, so 2.9 is older than 2.20.
    if (minimum && Requirements::composeVersion(*composeVersion) < minimum->version)
        return Compose::tooOld;
    return Compose::ok;
}

} // namespace Requirements
