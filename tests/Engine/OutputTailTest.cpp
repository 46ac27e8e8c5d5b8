#include "Engine/OutputTail.h"

#include <gtest/gtest.h>

namespace {

QByteArray numberedLines(int from, int to, qsizetype width) {
    QByteArray lines;
    for (int i = from; i < to; ++i)
        lines += QByteArray::number(i).rightJustified(width, '0') + '\n';
    return lines;
}

} // namespace

// However the lines come (one by one, in pieces around the joining size, in one big piece), the tail is the same:
// the last whole lines that fit in the limit.
TEST(OutputTail, KeepsTheLastWholeLinesThatFitWhateverThePieces) {
    constexpr qsizetype limit = qsizetype(200) * 1024;
    constexpr int count = 100000;
    const QByteArray all = numberedLines(0, count, 9); // 10 bytes a line, 1 MB in all
    const QByteArray expected = all.right(limit);      // 10-byte lines: the cut falls on a line's start

    for (const qsizetype piece :
         {qsizetype(10), qsizetype(64 * 1024 - 10), qsizetype(64 * 1024 + 10), qsizetype(300 * 1024), all.size()}) {
        SCOPED_TRACE(piece);
        OutputTail tail(limit);
        for (qsizetype at = 0; at < all.size(); at += piece)
            tail.add(all.mid(at, piece));
        EXPECT_EQ(tail.text(), expected);
    }
}

TEST(OutputTail, CutsAtALineStartAndNeverKeepsAPartOfALine) {
    OutputTail tail(25);
    tail.add("first line that is long\n");
    tail.add("second\nthird\n");
    EXPECT_EQ(tail.text(), QByteArray("second\nthird\n"));

    OutputTail small(5);
    small.add("a line longer than the limit\n");
    EXPECT_EQ(small.text(), QByteArray());
    small.add("ok\n");
    EXPECT_EQ(small.text(), QByteArray("ok\n"));
}
