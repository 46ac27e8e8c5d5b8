/*
 * Cuts a two-language licence at its first separator line and hands back the half for the language
 * asked for; nothing is kept between calls, so text() cuts afresh each time.
 */
#include "Eula.h"

#include <QStringList>

namespace Eula {

Halves split(const QString& licence) {
    const QStringList lines = licence.split(QLatin1Char('\n'));
    qsizetype separator = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QStringView line = lines[i];
        while (!line.isEmpty() && (line.front() == QLatin1Char(' ') || line.front() == QLatin1Char('\t')))
            line = line.mid(1);
        while (!line.isEmpty() && (line.back() == QLatin1Char(' ') || line.back() == QLatin1Char('\t')))
            line.chop(1);
        if (line == QLatin1String("---")) {
            separator = i;
            break;
        }
    }
    // Without a separator both languages get the whole text, untrimmed.
    if (separator < 0)
        return {licence, licence};
    const QString tr = lines.mid(0, separator).join(QLatin1Char('\n')).trimmed();
    const QString en = lines.mid(separator + 1).join(QLatin1Char('\n')).trimmed();
    // An empty English half falls back to the Turkish one.
    return {tr, en.isEmpty() ? tr : en};
}

QString text(const QString& licence, Lang lang) {
    const Halves halves = split(licence);
    return lang == Lang::en ? halves.en : halves.tr;
}

} // namespace Eula
