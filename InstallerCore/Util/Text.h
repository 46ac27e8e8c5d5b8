#pragma once

#include <QChar>
#include <QStringView>

#include <optional>

namespace Text {

// A tab or a Unicode space separator (the ordinary space, the no-break space, …); never a line break.
bool isSpace(QChar c);

// The text without the spaces (isSpace) at either end; line breaks and other characters stay.
QStringView trimSpaces(QStringView text);

} // namespace Text
