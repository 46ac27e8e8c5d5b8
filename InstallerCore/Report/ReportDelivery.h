#pragma once

#include "Config/Lang.h"
#include "Report/ReportContents.h"

#include <QDateTime>
#include <QMap>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>
#include <stdexcept>

// How a failure report leaves the machine: the private file, the upload, and the texts that tell the user.
namespace Report {

// Writes <product>-install-report-<yyyyMMdd-HHmmss>.json (mode 0600 from the first byte, whole once it has its
// contents; a name that is taken gets -2, -3, … and is never replaced) into dir and returns its absolute path.
// Throws WriteError.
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
