#pragma once

#include "Failure.h"
#include "OutputTail.h"

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

// What is kept of a script's output while it streams by, bounded however much it prints: the unfinished last line,
// the end of the output in whole lines (tail()) and the failure the output explains so far (failure(), followed line
// by line, so it is what LogParser::failure would find in the whole output).
//
// Bytes are cut into lines on line feeds; a line longer than maxLineBytes is cut into pieces of at most that size
// (not inside a UTF-8 sequence when it can be helped), each a line of its own.
class ScriptOutput {
public:
    // The most bytes of output that tail() answers.
    static constexpr qsizetype tailBytes = qsizetype(2) * 1024 * 1024;
    // The longest line, in bytes.
    static constexpr qsizetype maxLineBytes = qsizetype(1024) * 1024;

    // More output. Answers the lines it completed, each followed by "\n".
    QByteArray take(QByteArrayView bytes);
    // The unfinished last line as a complete one, followed by "\n"; empty when there is none.
    QByteArray finish();
    bool hasUnfinishedLine() const { return !partial_.isEmpty(); }

    // The last complete lines, at most tailBytes of them, raw, each followed by "\n".
    QByteArray tail() const { return tail_.text(); }
    const std::optional<Failure>& failure() const { return found_; }

private:
    void completeLine(QByteArrayView line, QByteArray& lines);

    QByteArray partial_;
    OutputTail tail_{tailBytes};
    std::optional<Failure> found_;
};
