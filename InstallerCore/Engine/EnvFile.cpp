/*
 * Turns the text of an env file into a map by trimming each line and cutting it at its first "=";
 * comments and lines without "=" are skipped.
 */
#include "EnvFile.h"

#include <QStringView>

namespace EnvFile {

namespace {

bool isSpace(QChar c) {
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

} // namespace

QMap<QString, QString> parse(const QString& text) {
    QMap<QString, QString> values;
    for (QStringView raw : QStringView(text).split(QLatin1Char('\n'))) {
        qsizetype b = 0, e = raw.size();
        while (b < e && isSpace(raw[b]))
            ++b;
        while (e > b && isSpace(raw[e - 1]))
            --e;
        const QStringView line = raw.mid(b, e - b);
        if (line.startsWith(QLatin1Char('#')))
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        // "A=b=c" gives A the value "b=c". A key that comes again replaces its earlier value.
        values.insert(line.left(eq).toString(), line.mid(eq + 1).toString());
    }
    return values;
}

} // namespace EnvFile
