#pragma once

#include "Config/Lang.h"
#include "Engine/Failure.h"
#include "Util/JsonWriter.h"

#include <QDateTime>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

// Failure reports: contents with secrets removed, the JSON text, the private file, the upload and their texts.
namespace Report {

QString arch();

struct Fields {
    QString product = QStringLiteral("orvantic");
    QString version;
    QString os = QStringLiteral("macos");
    QString arch = Report::arch();
    QString method = QStringLiteral("dmg");
    QString step;
    QString code;
    QString message;
    QString logTail;
    Lang lang = Lang::en;
    bool operator==(const Fields&) const = default;
};

inline constexpr int maxTail = 16000;

QString redact(const QString& text, const QStringList& known);
QString tail(const QString& text, int max);
Fields make(const Failure& failure, const QString& step, const QString& output, const QString& version, Lang lang,
            const QStringList& known);
using JsonWriter::quote;
QString json(const Fields& fields, const QString& email);

// Writes <product>-install-report-<yyyyMMdd-HHmmss>.json (mode 0600 from the first byte, replaced atomically)
// into dir and returns its path. Throws WriteError.
class WriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
QString write(const Fields& fields, const QString& dir, const QDateTime& now);

QUrl endpoint(Lang lang, const QMap<QString, QString>& env);
QString supportEmail(Lang lang);

// POSTs the JSON and calls done with the report number, or absent, on the calling thread's event loop; never
// blocks it and always finishes within the time-out. context (optional) cancels the delivery when destroyed.
void send(const QString& body, const QUrl& url, double timeoutSeconds, std::function<void(std::optional<QString>)> done,
          QObject* context = nullptr);

QString resultText(const std::optional<QString>& id, Lang lang, const QString& path);
QString question(Lang lang);

} // namespace Report
