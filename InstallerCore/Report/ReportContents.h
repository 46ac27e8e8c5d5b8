#pragma once

#include "Config/Lang.h"
#include "Engine/Failure.h"
#include "Report/Redaction.h"
#include "Util/JsonWriter.h"

#include <QString>
#include <QStringList>

// What a failure report holds: the record with secrets removed, the cut-down log and the JSON text.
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

QString tail(const QString& text, int max);
Fields make(const Failure& failure, const QString& step, const QString& output, const QString& version, Lang lang,
            const QStringList& known);
QString json(const Fields& fields, const QString& email);

} // namespace Report
