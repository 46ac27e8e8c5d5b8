#include "ScriptOutput.h"

#include "LogParser.h"

#include <algorithm>
#include <cstring>

namespace {

// Where to cut a line that has reached its longest: at most room bytes of data[0, size), not inside a UTF-8 sequence
// when room allows.
qsizetype cutPoint(const char* data, qsizetype size, qsizetype room) {
    qsizetype cut = std::min(size, room);
    if (cut == size)
        return cut;
    for (int back = 0; back < 3 && cut > 1 && (static_cast<unsigned char>(data[cut]) & 0xC0) == 0x80; ++back)
        --cut;
    return cut;
}

// A run of complete lines that came whole in one piece of bytes: it goes on to the lines at once, in one copy.
struct Run {
    const char* data;
    qsizetype from = -1;
    qsizetype to = -1;
    void flush(QByteArray& lines) {
        if (from >= 0)
            lines.append(data + from, to - from);
        from = -1;
    }
};

} // namespace

void ScriptOutput::completeLine(QByteArrayView line, QByteArray& lines) {
    LogParser::readLine(found_, line);
    lines.append(line);
    lines.append('\n');
}

QByteArray ScriptOutput::take(QByteArrayView bytes) {
    QByteArray lines;
    const char* data = bytes.data();
    const qsizetype size = bytes.size();
    Run run{data};
    for (qsizetype from = 0; from < size;) {
        const auto* lineFeed = static_cast<const char*>(std::memchr(data + from, '\n', size_t(size - from)));
        const qsizetype end = lineFeed ? lineFeed - data : size;
        const qsizetype room = maxLineBytes - partial_.size();
        if (lineFeed && partial_.isEmpty() && end - from <= room) {
            LogParser::readLine(found_, QByteArrayView(data + from, end - from));
            if (run.from < 0)
                run.from = from;
            run.to = end + 1;
            from = end + 1;
            continue;
        }
        run.flush(lines);
        if (end - from > room) {
            const qsizetype cut = cutPoint(data + from, end - from, room);
            partial_.append(data + from, cut);
            completeLine(partial_, lines);
            partial_.resize(0);
            from += cut;
        } else if (!lineFeed) {
            partial_.append(data + from, end - from);
            break;
        } else {
            partial_.append(data + from, end - from);
            completeLine(partial_, lines);
            partial_.resize(0);
            from = end + 1;
        }
    }
    run.flush(lines);
    tail_.add(lines);
    return lines;
}

QByteArray ScriptOutput::finish() {
    QByteArray lines;
    if (partial_.isEmpty())
        return lines;
    completeLine(partial_, lines);
    partial_.resize(0);
    tail_.add(lines);
    return lines;
}
