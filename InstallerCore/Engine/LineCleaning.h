#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>

// The script's output lines as the runner's callbacks get them: each line decoded on its own (bad bytes as U+FFFD),
// then cleaned with LogParser::strip (escape sequences and carriage returns removed).
namespace LineCleaning {

// One line, without its line feed.
QString line(QByteArrayView raw);

// Each of the complete lines of raw (every one ending with a line feed), cleaned, to onLine.
void eachLine(QByteArrayView raw, const std::function<void(const QString&)>& onLine);

// Complete lines (each ending with a line feed) as UTF-8 text: each line exactly what line() makes of it, followed by
// "\n". Lines that come out of decoding and cleaning as they came are not touched: when none changes, the answer is
// raw itself, otherwise a view of out, which is overwritten.
QByteArrayView text(QByteArrayView raw, QByteArray& out);

} // namespace LineCleaning
