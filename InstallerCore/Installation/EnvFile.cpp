/*
 * Turns the text of an env file into a map, one line at a time, without unquoting or expanding
 * values.
 */
#include "EnvFile.h"

#include "Util/Text.h"

#include <QStringView>

namespace EnvFile {

QMap<QString, QString> parse(const QString& text) {
    QMap<QString, QString> values;
    for (QStringView raw : QStringView(text).split(QLatin1Char('\n'))) {
        const QStringView line = Text::trimSpaces(raw);
        if (line.startsWith(QLatin1Char('#')))
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        // Only the first "=" splits, so A=b=c gives A the value b=c.
        values.insert(line.left(eq).toString(), line.mid(eq + 1).toString());
    }
    return values;
}

} // namespace EnvFile
