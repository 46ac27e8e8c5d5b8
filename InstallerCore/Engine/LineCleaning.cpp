#include "LineCleaning.h"

#include "LogParser.h"

#include <cstdint>
#include <cstring>

namespace {

#if defined(__GNUC__) || defined(__clang__)
// Sixteen bytes compared at once (SSE2 on x86-64, NEON on arm64).
using Bytes16 = unsigned char __attribute__((vector_size(16)));

constexpr Bytes16 splat(unsigned char c) {
    return Bytes16{c, c, c, c, c, c, c, c, c, c, c, c, c, c, c, c};
}

// Whether any of the sixteen bytes at data is ESC, CR or from 0x80 on.
bool anySpecial16(const char* data) {
    Bytes16 bytes;
    std::memcpy(&bytes, data, sizeof bytes);
    const auto hits = (bytes == splat(0x1B)) | (bytes == splat(0x0D)) | (bytes >= splat(0x80));
    std::uint64_t halves[2];
    std::memcpy(halves, &hits, sizeof halves);
    return (halves[0] | halves[1]) != 0;
}
#else
// The same, eight bytes at a time: a word holds none of them when no byte is ESC or CR and no high bit is set.
bool anySpecial8(const char* data) {
    constexpr std::uint64_t ones = 0x0101010101010101u;
    constexpr std::uint64_t highs = 0x8080808080808080u;
    std::uint64_t word;
    std::memcpy(&word, data, 8);
    const std::uint64_t esc = word ^ (ones * 0x1B);
    const std::uint64_t cr = word ^ (ones * 0x0D);
    // Non-zero exactly when a byte of esc or cr is zero, or a byte of word has its high bit set.
    return ((((esc - ones) & ~esc) | ((cr - ones) & ~cr) | word) & highs) != 0;
}
#endif

// The first byte in [from, size) that may make a line come out of decoding and cleaning different from how it came:
// ESC and CR (cleaning removes sequences and carriage returns) and every byte from 0x80 on (decoding checks those);
// size when there is none. Whole blocks are passed over while they hold none.
qsizetype findSpecial(const char* data, qsizetype from, qsizetype size) {
    qsizetype i = from;
#if defined(__GNUC__) || defined(__clang__)
    while (i + 16 <= size && !anySpecial16(data + i))
        i += 16;
#else
    while (i + 8 <= size && !anySpecial8(data + i))
        i += 8;
#endif
    for (; i < size; ++i) {
        const auto c = static_cast<unsigned char>(data[i]);
        if (c == 0x1B || c == 0x0D || c >= 0x80)
            return i;
    }
    return size;
}

// Whether a line with such bytes still comes out as it came: valid UTF-8 without ESC and CR, not starting with a
// byte-order mark (decoding a line drops that).
bool passesAsItIs(const char* data, qsizetype size) {
    if (std::memchr(data, 0x1B, size_t(size)) || std::memchr(data, '\r', size_t(size)))
        return false;
    if (size >= 3 && std::memcmp(data, "\xEF\xBB\xBF", 3) == 0)
        return false;
    return QByteArrayView(data, size).isValidUtf8();
}

} // namespace

namespace LineCleaning {

QString line(QByteArrayView raw) {
    return LogParser::strip(QString::fromUtf8(raw));
}

void eachLine(QByteArrayView raw, const std::function<void(const QString&)>& onLine) {
    const char* data = raw.data();
    const qsizetype size = raw.size();
    for (qsizetype from = 0; from < size;) {
        const auto* end = static_cast<const char*>(std::memchr(data + from, '\n', size_t(size - from)));
        const qsizetype to = end ? end - data : size;
        onLine(line(QByteArrayView(data + from, to - from)));
        from = to + 1;
    }
}

QByteArrayView text(QByteArrayView raw, QByteArray& out) {
    const char* data = raw.data();
    const qsizetype size = raw.size();
    qsizetype copied = 0; // raw up to here is in out (while out is in use)
    bool changed = false;
    for (qsizetype at = findSpecial(data, 0, size); at < size; at = findSpecial(data, at, size)) {
        qsizetype start = at;
        while (start > 0 && data[start - 1] != '\n')
            --start;
        const auto* lineFeed = static_cast<const char*>(std::memchr(data + at, '\n', size_t(size - at)));
        const qsizetype end = lineFeed ? lineFeed - data : size;
        if (!passesAsItIs(data + start, end - start)) {
            if (!changed) {
                out.resize(0);
                out.reserve(size + size / 4);
                changed = true;
            }
            out.append(data + copied, start - copied);
            out.append(line(QByteArrayView(data + start, end - start)).toUtf8());
            copied = end; // the line feed goes with what follows
        }
        at = end;
    }
    if (!changed)
        return raw;
    out.append(data + copied, size - copied);
    return QByteArrayView(out);
}

} // namespace LineCleaning
