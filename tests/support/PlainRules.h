#pragma once

#include <QString>
#include <QStringView>

// The redaction rules run the slow, obvious way: the reference that the redaction's pre-checks are held against.
namespace PlainRules {

// Runs the line rules alone on one line (no line feed inside), every rule on the line whatever the pre-checks say.
QString apply(QStringView line);

} // namespace PlainRules
