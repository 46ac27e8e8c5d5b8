// The option labels of a script's argument loop: each is a dash word found in the text, never with a separator.
#include "FuzzSupport.h"
#include "ScriptOptions.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString script = Fuzz::text(data, size);
    const QSet<QString> options = ScriptOptions::parse(script);
    const bool hasLoop = script.contains(QLatin1String("while [ $# -gt 0 ]; do"));
    FUZZ_CHECK(hasLoop || options.isEmpty());
    for (const QString& option : options) {
        FUZZ_CHECK(option.startsWith(QLatin1Char('-')));
        FUZZ_CHECK(!option.contains(QLatin1Char('|')) && !option.contains(QLatin1Char(')')) &&
                   !option.contains(QLatin1Char('\n')));
        FUZZ_CHECK(script.contains(option));
    }
    // Text after the loop's "done" adds no option.
    if (hasLoop)
        FUZZ_CHECK(ScriptOptions::parse(script + QLatin1String("\ndone\n  --added-after) ;;\n")) ==
                   ScriptOptions::parse(script + QLatin1String("\ndone\n")));
    return 0;
}
