#pragma once

#include <QChar>
#include <QString>
#include <QStringView>

#include <optional>

namespace Text {

// A tab or a Unicode space separator (the ordinary space, the no-break space, …); never a line break.
bool isSpace(QChar c);

// The text without the spaces (isSpace) at either end; line breaks and other characters stay.
QStringView trimSpaces(QStringView text);

// The text on one line: every line break (LF, CR, CR LF, U+0085, U+2028, U+2029) between two non-empty lines becomes
// "; "; empty lines and breaks at either end are dropped. A text without line breaks comes back unchanged.
QString oneLine(const QString& text);

// One word as a POSIX shell reads it back unchanged: as it is when it holds only characters no shell treats
// specially, otherwise in single quotes (a single quote inside written as '\'').
QString shellQuote(const QString& word);

} // namespace Text
