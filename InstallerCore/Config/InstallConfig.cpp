/*
 * Converts the settings of one run from JSON and back. decode() parses the bytes and hands the
 * top-level object to fromJson(), which checks "dir" itself and passes the other keys to a Reader
 * that writes over the defaults of a fresh InstallConfig. A failed check throws DecodeError, so
 * the caller never gets a half-read configuration. In the other direction members() builds one
 * ordered list that both toJson() and encode() use. Values are checked here for type, integer
 * range and known choices only; rules such as valid ports or password length are left to the
 * Validator.
 */
#include "InstallConfig.h"

#include "Platform/Platform.h"
#include "RawValues.h"
#include "Util/JsonWriter.h"
#include "Util/Paths.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>
#include <limits>

namespace {

QString typeName(const QJsonValue& v) {
    switch (v.type()) {
    case QJsonValue::Null:
        return QStringLiteral("null");
    case QJsonValue::Bool:
        return QStringLiteral("a boolean");
    case QJsonValue::Double:
        return QStringLiteral("a number");
    case QJsonValue::String:
        return QStringLiteral("a string");
    case QJsonValue::Array:
        return QStringLiteral("an array");
    case QJsonValue::Object:
        return QStringLiteral("an object");
    case QJsonValue::Undefined:
        break;
    }
    return QStringLiteral("nothing");
}

// Callers rely on this not returning: choice(), for one, dereferences its result right after the
// call.
[[noreturn]] void fail(const QString& key, const QString& reason) {
    throw InstallConfig::DecodeError(key, reason);
}

[[noreturn]] void wrongType(const QString& key, const QString& expected, const QJsonValue& v) {
    fail(key, QStringLiteral("expected %1, found %2").arg(expected, typeName(v)));
}

// Reads one optional key: absent or null leaves the default in place.
class Reader {
public:
    // Keeps a reference only, so the object must outlive the Reader.
    explicit Reader(const QJsonObject& o) : object_(o) {}

    // Hands the key on as a QString so that the callbacks can name it in their errors.
    template <typename Apply> void read(const char* key, Apply apply) const {
        const QString k = QString::fromLatin1(key);
        const auto it = object_.constFind(k);
        if (it == object_.constEnd() || it->isNull())
            return;
        apply(k, *it);
    }

    void integer(const char* key, int& out) const {
        read(key, [&](const QString& k, const QJsonValue& v) {
            const double d = v.toDouble();
            if (!v.isDouble() || std::trunc(d) != d)
                wrongType(k, QStringLiteral("an integer"), v);
            // Must come before the cast, since converting a double outside the range of int is
            // undefined. 2147483648 is one too many, and 17 significant digits let the message
            // show it in full.
            if (d < std::numeric_limits<int>::min() || d > std::numeric_limits<int>::max())
                fail(k, QStringLiteral("the number %1 is out of range").arg(d, 0, 'g', 17));
            out = static_cast<int>(d);
        });
    }

    void boolean(const char* key, bool& out) const {
        read(key, [&](const QString& k, const QJsonValue& v) {
            if (!v.isBool())
                wrongType(k, QStringLiteral("a boolean"), v);
            out = v.toBool();
        });
    }

    // Into a QString or an std::optional<QString>.
    template <typename Out> void string(const char* key, Out& out) const {
        read(key, [&](const QString& k, const QJsonValue& v) {
            if (!v.isString())
                wrongType(k, QStringLiteral("a string"), v);
            // For an optional this assignment makes it set, even when the text is empty.
            out = v.toString();
        });
    }

    // One of the raw values of T (Lang, Action).
    template <typename T> void choice(const char* key, T& out) const {
        read(key, [&](const QString& k, const QJsonValue& v) {
            if (!v.isString())
                wrongType(k, QStringLiteral("a string"), v);
            // "Install" finds nothing because of its capital letter, and the error then lists the
            // accepted spellings.
            const std::optional<T> found = RawValues::parse<T>(v.toString());
            if (!found)
                fail(k, QStringLiteral("\"%1\" is not one of %2").arg(v.toString(), RawValues::list<T>()));
            out = *found;
        });
    }

private:
    const QJsonObject& object_;
};

} // namespace

InstallConfig::InstallConfig(QString dir)
    : InstallConfig(std::move(dir), Lang::system(Platform::preferredLanguages())) {}

InstallConfig::InstallConfig(QString dir_, Lang uiLang_) : dir(std::move(dir_)), uiLang(uiLang_) {}

QString InstallConfig::defaultDir(const QString& home) {
    return Paths::join(home, QStringLiteral("orvantic"));
}

// The base class is initialized first, so it reads key_ and reason_ before the members move them
// away. An empty key leaves the reason without a prefix.
InstallConfig::DecodeError::DecodeError(QString key_, QString reason_)
    : std::runtime_error(
          (key_.isEmpty() ? reason_ : QStringLiteral("key \"%1\": %2").arg(key_, reason_)).toStdString()),
      key(std::move(key_)), reason(std::move(reason_)) {}

QString InstallConfig::DecodeError::description() const {
    return QString::fromStdString(what());
}

InstallConfig InstallConfig::fromJson(const QJsonObject& object, const QStringList& preferredLanguages) {
    const auto dirIt = object.constFind(QLatin1String("dir"));
    if (dirIt == object.constEnd())
        fail(QStringLiteral("dir"), QStringLiteral("the key is required but missing"));
    // A null "dir" fails here with "expected a string, found null", whereas the Reader would skip
    // a null.
    if (!dirIt->isString())
        wrongType(QStringLiteral("dir"), QStringLiteral("a string"), *dirIt);

    InstallConfig c(dirIt->toString(), Lang::en);
    const Reader r(object);
    // A key that none of these calls names is ignored without an error.
    r.choice("action", c.action);
    r.integer("port", c.port);
    r.integer("grpcPort", c.grpcPort);
    r.integer("runners", c.runners);
    // Set before the key is read, so that a missing or null "uiLang" ends up with the user's
    // language instead of the Lang::en passed above.
    c.uiLang = Lang::system(preferredLanguages);
    r.choice("uiLang", c.uiLang);
    r.boolean("demo", c.demo);
    r.boolean("tower", c.tower);
    r.integer("towerPort", c.towerPort);
    r.boolean("updater", c.updater);
    r.string("adminEmail", c.adminEmail);
    r.string("adminPassword", c.adminPassword);
    r.boolean("keepData", c.keepData);
    r.string("version", c.version);
    r.string("image", c.image);
    r.string("composeProject", c.composeProject);
    return c;
}

InstallConfig InstallConfig::decode(const QByteArray& json, const QStringList& preferredLanguages) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    // There is no single key to blame at this level, so the key stays empty and the message stands
    // alone.
    if (error.error != QJsonParseError::NoError)
        throw DecodeError(QString(),
                          QStringLiteral("not valid JSON: %1 at offset %2").arg(error.errorString()).arg(error.offset));
    if (!doc.isObject())
        throw DecodeError(QString(), QStringLiteral("expected a JSON object at the top level, found %1")
                                         .arg(doc.isArray() ? QStringLiteral("an array") : QStringLiteral("a value")));
    return fromJson(doc.object(), preferredLanguages);
}

InstallConfig InstallConfig::decode(const QByteArray& json) {
    return decode(json, Platform::preferredLanguages());
}

QList<JsonWriter::Member> InstallConfig::members() const {
    QList<JsonWriter::Member> m = {
        {QStringLiteral("action"), action.rawValue()},
        {QStringLiteral("dir"), dir},
        {QStringLiteral("port"), port},
        {QStringLiteral("grpcPort"), grpcPort},
        {QStringLiteral("runners"), runners},
        {QStringLiteral("uiLang"), uiLang.rawValue()},
        {QStringLiteral("demo"), demo},
        {QStringLiteral("tower"), tower},
        {QStringLiteral("towerPort"), towerPort},
        {QStringLiteral("updater"), updater},
        {QStringLiteral("adminEmail"), adminEmail},
        {QStringLiteral("adminPassword"), adminPassword},
        {QStringLiteral("keepData"), keepData},
    };
    // Leaving an unset value out makes it unset again after decoding; a value that is set but
    // empty is still written.
    if (version)
        m.append({QStringLiteral("version"), *version});
    if (image)
        m.append({QStringLiteral("image"), *image});
    if (composeProject)
        m.append({QStringLiteral("composeProject"), *composeProject});
    return m;
}

QJsonObject InstallConfig::toJson() const {
    // QJsonObject sorts its keys, so the order of members() is lost here; encode() writes straight
    // from the list to keep it.
    QJsonObject o;
    for (const auto& [key, value] : members())
        o.insert(key, value);
    return o;
}

QByteArray InstallConfig::encode() const {
    return JsonWriter::object(members(), JsonWriter::Layout::compact).toUtf8();
}
