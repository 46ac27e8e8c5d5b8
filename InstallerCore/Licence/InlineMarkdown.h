#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The inline Markdown of a licence half, read into styled pieces. A line that starts with "# " is a heading, read as
// strong text without those two characters; inside a line, **strong** (or __strong__), *emphasis* (or _emphasis_),
// `code` and [text](address) are styled; a backslash before a punctuation character stands for that character.
// Everything else is text as written: line breaks and spaces stay, block syntax (lists, "##" headings, quotes) is
// not interpreted, and markup of any other kind is only text.
//
// Markers follow the usual flanking rules, so a lone "*" between spaces or an "_" inside a word is plain text. A
// marker that does open or close but finds no partner on its line, a code span without its closing backticks, or a
// "[text](" without a well-formed address and ")" makes the half malformed: it is then read entirely as plain text
// (with the headings' "**" in it), never half-styled, and the error says where and why.
namespace InlineMarkdown {

struct Style {
    bool strong = false;
    bool emphasis = false;
    bool code = false;
    QString href; // a link's address; empty outside links

    bool operator==(const Style&) const = default;
};

// A run of text in one style; neighbouring pieces of a line differ in style.
struct Piece {
    QString text;
    Style style;

    bool operator==(const Piece&) const = default;
};

enum class Problem {
    unclosedCodeSpan, // a run of backticks without a run of the same length after it
    malformedLink,    // "[text](" without a well-formed address and ")", or a link inside a link's text
    unpairedMarker,   // a "*" or "_" run that opens or closes without a partner, or a run of four or more
    tooComplex,       // markers nested so that pairing them would take too long
};

struct Error {
    qsizetype line = 0; // 0-based, of the half
    Problem problem = Problem::unpairedMarker;

    bool operator==(const Error&) const = default;
};

struct Text {
    // One entry per line of the half (split at line feeds; a carriage return before one belongs to the line end).
    // An empty line has no pieces.
    QList<QList<Piece>> lines;
    // The first malformed line; the lines are then plain text.
    std::optional<Error> error;
};

Text read(const QString& half);

// The lines of a half as read() reads them: split at line feeds, a carriage return before one dropped, a heading as
// "**" + its text + "**".
QStringList sourceLines(const QString& half);

} // namespace InlineMarkdown
