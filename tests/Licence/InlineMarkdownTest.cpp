// The licence's inline Markdown: what each input reads as, and the malformed inputs with their error.
#include "Licence/InlineMarkdown.h"

#include <gtest/gtest.h>

namespace {

using InlineMarkdown::Problem;

// The pieces written out line by line: a styled piece as [flags|text], flags b (strong), i (emphasis), c (code) and
// a:<address> (a link); an unstyled piece as it is.
QString dump(const InlineMarkdown::Text& text) {
    // Every line gets an entry, even an empty one, so blank lines and a final line end survive the
    // join below.
    QStringList lines;
    for (const QList<InlineMarkdown::Piece>& line : text.lines) {
        QString out;
        for (const InlineMarkdown::Piece& piece : line) {
            QString flags;
            // The flags are added in a fixed order, so a strong link is always "ba:" and a strong
            // emphasised piece "bi", whichever marker came first in the input.
            if (piece.style.strong)
                flags += QLatin1Char('b');
            if (piece.style.emphasis)
                flags += QLatin1Char('i');
            if (piece.style.code)
                flags += QLatin1Char('c');
            if (!piece.style.href.isEmpty())
                flags += QStringLiteral("a:") + piece.style.href;
            // Neighbouring styled pieces stay apart, as in "[b|bold ][bi|both]", which shows where
            // a style changes. Brackets in unstyled text are not escaped, so "[1]" comes out as it
            // went in.
            out += flags.isEmpty() ? piece.text
                                   : QLatin1Char('[') + flags + QLatin1Char('|') + piece.text + QLatin1Char(']');
        }
        lines << out;
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace

TEST(InlineMarkdown, ReadsInlineSyntaxOnly) {
    // A single '#' with a space makes the whole line strong; deeper headings and "#tag" stay text.
    // In "***x** y*" the two stars close strong first, so the emphasis runs on over " y". A code
    // span loses one space at each end, unless it is nothing but a space. Markers with blanks on
    // both sides, or underscores inside a word, pair with nothing.
    const struct {
        const char* name;
        const char* half;
        const char* read;
    } cases[] = {
        {"top-level heading", "# Orvantic Licence\nText", "[b|Orvantic Licence]\nText"},
        {"deeper headings stay", "## Terms\n### More\n#tag", "## Terms\n### More\n#tag"},
        {"strong and emphasis", "a **b** c *d* e _f_ __g__", "a [b|b] c [i|d] e [i|f] [b|g]"},
        {"nested", "**bold *both***", "[b|bold ][bi|both]"},
        {"three on each side", "***both*** and ***x** y*", "[bi|both] and [bi|x][i| y]"},
        {"heading with emphasis", "# Title *one*", "[b|Title ][bi|one]"},
        {"code span keeps its markers", "run `a *b* [c](d)` now", "run [c|a *b* [c](d)] now"},
        {"code span trims one space at each end", "`` `x` `` and ` ` ", "[c|`x`] and [c| ] "},
        {"link", "see [the terms](https://orvantic.example/terms) here",
         "see [a:https://orvantic.example/terms|the terms] here"},
        {"styled link text", "[**EULA**](mailto:legal@orvantic.example)", "[ba:mailto:legal@orvantic.example|EULA]"},
        {"link address with parentheses and an escape", "[w](https://e.example/a_(b)\\)c)",
         "[a:https://e.example/a_(b))c|w]"},
        {"line breaks and spaces", "one\n\n  two  spaces\n", "one\n\n  two  spaces\n"},
        {"block syntax is text", "- item\n1. first\n> quote\n    indented\n***\n---",
         "- item\n1. first\n> quote\n    indented\n***\n---"},
        {"markup is text", "<b>x</b> &amp; <a href=\"https://e.example\">y</a>",
         "<b>x</b> &amp; <a href=\"https://e.example\">y</a>"},
        {"prose markers", "5 * 3 = 15, snake_case_name, [1] and [sic]", "5 * 3 = 15, snake_case_name, [1] and [sic]"},
        {"escapes", "\\*not em\\* and \\[x](y)", "*not em* and [x](y)"},
        {"CRLF line ends", "# T\r\nx\r\n", "[b|T]\nx\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const InlineMarkdown::Text text = InlineMarkdown::read(QString::fromUtf8(c.half));
        EXPECT_EQ(dump(text), QString::fromUtf8(c.read));
        // Text such as "[1]" or "5 * 3" must not merely read as itself but also count as well
        // formed, since malformed input is returned as plain text too.
        EXPECT_FALSE(text.error.has_value());
    }
}

TEST(InlineMarkdown, AMalformedHalfIsPlainTextWithTheFirstErrorFound) {
    const struct {
        const char* name;
        const char* half;
        const char* read; // the whole half as plain text, headings as the "**" lines they became
        qsizetype line;
        Problem problem;
    } cases[] = {
        {"unclosed strong", "# Title\n**open and *fine*", "**Title**\n**open and *fine*", 1, Problem::unpairedMarker},
        {"unclosed emphasis", "fine **b**\na *b", "fine **b**\na *b", 1, Problem::unpairedMarker},
        {"closer without opener", "a* b", "a* b", 0, Problem::unpairedMarker},
        {"crossing markers", "*a _b* c_", "*a _b* c_", 0, Problem::unpairedMarker},
        {"run of four", "****a****", "****a****", 0, Problem::unpairedMarker},
        {"first of two bad lines", "x\n*a\n`b\n", "x\n*a\n`b\n", 1, Problem::unpairedMarker},
        {"unclosed code span", "a `b", "a `b", 0, Problem::unclosedCodeSpan},
        {"code span closed by a longer run", "``a` b```", "``a` b```", 0, Problem::unclosedCodeSpan},
        {"link without its parenthesis", "ok\n[a](https://x.example", "ok\n[a](https://x.example", 1,
         Problem::malformedLink},
        {"link address with a space", "[a](https://x.example y)", "[a](https://x.example y)", 0,
         Problem::malformedLink},
        {"link without an address", "[a]() b", "[a]() b", 0, Problem::malformedLink},
        {"link inside a link", "[a [b](c)](d)", "[a [b](c)](d)", 0, Problem::malformedLink},
    };
    // A lambda, so that a case without an error ends at its ASSERT, before the error is
    // dereferenced, and the remaining cases still run.
    const auto check = [&](const auto& c) {
        const InlineMarkdown::Text text = InlineMarkdown::read(QString::fromUtf8(c.half));
        // The dump would show any style left over as a bracketed piece, so this also proves that
        // the text carries none.
        EXPECT_EQ(dump(text), QString::fromUtf8(c.read));
        ASSERT_TRUE(text.error.has_value());
        EXPECT_EQ(*text.error, (InlineMarkdown::Error{c.line, c.problem}));
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        check(c);
    }
}

TEST(InlineMarkdown, MarkersThatWouldTakeTooLongToPairAreAnError) {
    // Every run of three opens and none closes, and each can nest two ways: pairing them all is tried only so far.
    const QString half = QStringLiteral("fine\n") + QStringLiteral("***a ").repeated(16);
    const InlineMarkdown::Text text = InlineMarkdown::read(half);
    ASSERT_TRUE(text.error.has_value());
    // Giving up is reported as its own problem, not as an unpaired marker, although none of these
    // runs has a closer.
    EXPECT_EQ(*text.error, (InlineMarkdown::Error{1, Problem::tooComplex}));
    // The text is kept in full, down to the trailing space, just as for the other malformed
    // halves.
    EXPECT_EQ(dump(text), half);
}
