#pragma once

#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringView>

#include <utility>

// JSON text written by us, with the members of an object in the order given (QJsonObject sorts its keys).
namespace JsonWriter {

enum class Layout {
    compact,  // {"a":1,"b":"x"}
    indented, // one member a line, indented by two spaces, and a final line feed
};

using Member = std::pair<QString, QJsonValue>;

// A JSON string: quotes, backslashes and control characters escaped, everything else as it is (a surrogate that
// pairs with nothing becomes U+FFFD, as any UTF-8 writer would).
QString quote(QStringView text);

// A value: strings through quote(), numbers, booleans, null, arrays and objects as Qt writes them compactly.
QString value(const QJsonValue& value);

// An object of the members in their order.
QString object(const QList<Member>& members, Layout layout);

} // namespace JsonWriter
