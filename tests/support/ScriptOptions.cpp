/*
 * Holds two fixed flag sets, built on first use and shared by reference, and a small text scan
 * that collects option labels. The scan looks at lines, not at shell syntax.
 */
#include "ScriptOptions.h"

#include "Util/Text.h"

#include <QStringView>

namespace ScriptOptions {

const QSet<QString>& installFlags() {
    static const QSet<QString> flags = {
        QStringLiteral("--yes"),         QStringLiteral("--port"),       QStringLiteral("--grpc-port"),
        QStringLiteral("--runners"),     QStringLiteral("--with-demo"),  QStringLiteral("--no-demo"),
        QStringLiteral("--tower"),       QStringLiteral("--tower-port"), QStringLiteral("--updater"),
        QStringLiteral("--admin-email"), QStringLiteral("--version"),    QStringLiteral("--image")};
    return flags;
}

const QSet<QString>& uninstallFlags() {
    static const QSet<QString> flags = {QStringLiteral("--yes"), QStringLiteral("--purge")};
    return flags;
}

QSet<QString> parse(const QString& text) {
    static const QString header = QStringLiteral("while [ $# -gt 0 ]; do");
    const qsizetype start = text.indexOf(header);
    if (start < 0)
        return {};
    const qsizetype bodyStart = start + header.size();
    // Only a "done" at the very start of a line ends the loop, so an indented one of an inner loop
    // does not. Without any, the body runs to the end of the text.
    qsizetype end = text.indexOf(QLatin1String("\ndone"), bodyStart);
    if (end < 0)
        end = text.size();

    QSet<QString> options;
    const QStringView body = QStringView(text).mid(bodyStart, end - bodyStart);
    for (QStringView line : body.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringView t = Text::trimSpaces(line);
        // From "-p|--port) shift ;;" the part before the first ")" gives "-p" and "--port". A "*)"
        // label is skipped for want of a dash.
        const qsizetype paren = t.indexOf(QLatin1Char(')'));
        if (!t.startsWith(QLatin1Char('-')) || paren < 0)
            continue;
        for (QStringView piece : t.left(paren).split(QLatin1Char('|'), Qt::SkipEmptyParts))
            if (piece.startsWith(QLatin1Char('-')))
                options.insert(piece.toString());
    }
    return options;
}

} // namespace ScriptOptions
