// The licence's inline Markdown: one entry per line, never more text than the line holds, links with an address and
// no white space in it, and a malformed half read back as exactly its lines.
#include "FuzzSupport.h"
#include "Licence/InlineMarkdown.h"

#include <QStringList>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString half = Fuzz::text(data, size);
    const InlineMarkdown::Text text = InlineMarkdown::read(half);
    const QStringList lines = InlineMarkdown::sourceLines(half);
    FUZZ_CHECK(text.lines.size() == lines.size());
    if (text.error)
        FUZZ_CHECK(text.error->line >= 0 && text.error->line < lines.size());
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString shown;
        for (const InlineMarkdown::Piece& piece : text.lines[i]) {
            shown += piece.text;
            FUZZ_CHECK(!text.error || piece.style == InlineMarkdown::Style());
            for (const QChar c : piece.style.href)
                FUZZ_CHECK(!c.isSpace());
        }
        // Markers, escapes, backticks and addresses are taken away; nothing is ever added.
        FUZZ_CHECK(text.error ? shown == lines[i] : shown.size() <= lines[i].size());
    }
    return 0;
}
