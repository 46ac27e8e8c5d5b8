/*
 * Assembles an object member by member: keys go through quote(), and values through value(), which
 * sends strings to quote() and leaves the rest to QJsonDocument. Strings nested in an array or
 * object are therefore escaped by Qt's rules, not by quote(). No state is kept between calls, and
 * a key given twice is written twice.
 */
#include "JsonWriter.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace JsonWriter {

namespace {

QString hex4(char16_t c) {
    static const char digits[] = "0123456789abcdef";
    QString out = QStringLiteral("\\u");
    for (int shift = 12; shift >= 0; shift -= 4)
        out += QLatin1Char(digits[(c >> shift) & 0xF]);
    return out;
}

} // namespace

QString quote(QStringView text) {
    QString out;
    out.reserve(text.size() + 2);
    out += QLatin1Char('"');
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text[i].unicode();
        switch (c) {
        case u'"':
            out += QLatin1String("\\\"");
            break;
        case u'\\':
            out += QLatin1String("\\\\");
            break;
        case u'\n':
            out += QLatin1String("\\n");
            break;
        case u'\r':
            out += QLatin1String("\\r");
            break;
        case u'\t':
            out += QLatin1String("\\t");
            break;
        case u'\b':
            out += QLatin1String("\\b");
            break;
        case u'\f':
            out += QLatin1String("\\f");
            break;
        default:
            if (c < 0x20) {
                out += hex4(c);
            } else if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(text[i + 1].unicode())) {
                // Both halves are copied and ++i steps past the low one, which would otherwise
                // come up alone next and be replaced.
                out += text[i];
                out += text[++i];
            } else if (QChar::isSurrogate(c)) {
                out += QChar(QChar::ReplacementCharacter);
            } else {
                out += QChar(c);
            }
        }
    }
    out += QLatin1Char('"');
    return out;
}

QString value(const QJsonValue& value) {
    if (value.isString())
        return quote(value.toString());
    // A one-element array is written with Qt's own number and nesting rules; the brackets come off.
    const QByteArray text = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    // For the number 12 the text is "[12]", four bytes, and mid(1, 2) keeps "12".
    return QString::fromUtf8(text.mid(1, text.size() - 2));
}

QString object(const QList<Member>& members, Layout layout) {
    const bool indented = layout == Layout::indented;
    QString out = indented ? QStringLiteral("{\n") : QStringLiteral("{");
    for (qsizetype i = 0; i < members.size(); ++i) {
        // The separator goes before every member but the first, so none trails the last.
        if (i > 0)
            out += indented ? QLatin1String(",\n") : QLatin1String(",");
        if (indented)
            out += QLatin1String("  ");
        out +=
            quote(members[i].first) + (indented ? QLatin1String(": ") : QLatin1String(":")) + value(members[i].second);
    }
    // With no members the indented form is "{", an empty line and "}", which is still valid JSON.
    out += indented ? QLatin1String("\n}\n") : QLatin1String("}");
    return out;
}

} // namespace JsonWriter
