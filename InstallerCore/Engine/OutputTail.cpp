/*
 * Keeps recent output as a queue of pieces, dropping old pieces whole in add() and trimming to a
 * line start only in text().
 */
#include "OutputTail.h"

void OutputTail::add(const QByteArray& lines) {
    if (lines.isEmpty())
        return;
    if (!pieces_.empty() && pieces_.back().size() + lines.size() <= joinBelowBytes)
        pieces_.back().append(lines);
    else
        pieces_.push_back(lines);
    bytes_ += lines.size();
    while (bytes_ - pieces_.front().size() >= limit_) {
        bytes_ -= pieces_.front().size();
        pieces_.pop_front();
    }
}

QByteArray OutputTail::text() const {
    QByteArray all;
    all.reserve(bytes_);
    for (const QByteArray& piece : pieces_)
        all.append(piece);
    // With limit 3, "ab\ncd\n" is searched from index 2, so a line starting exactly at the cut
    // stays: "cd\n".
    if (all.size() > limit_)
        all.remove(0, all.indexOf('\n', all.size() - limit_ - 1) + 1);
    return all;
}
