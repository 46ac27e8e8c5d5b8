#pragma once

#include <QByteArray>

#include <deque>

// The end of a script's output in whole lines, bounded however much the script prints.
//
// The lines come in pieces, as they were read. Large pieces are kept as they are, sharing their bytes with whoever
// else holds them rather than copied; small ones (from a script that prints slowly) join the last piece, so the
// number of pieces stays small. The oldest pieces go once the others hold the limit.
class OutputTail {
public:
    explicit OutputTail(qsizetype limit) : limit_(limit) {}

    // Complete lines, each ending with "\n".
    void add(const QByteArray& lines);
    // The last complete lines added, at most limit bytes of them.
    QByteArray text() const;

private:
    // Pieces smaller than this are joined to the last piece kept.
    static constexpr qsizetype joinBelowBytes = qsizetype(64) * 1024;

    qsizetype limit_;
    std::deque<QByteArray> pieces_; // at least limit_ bytes in all, and fewer without the oldest
    qsizetype bytes_ = 0;
};
