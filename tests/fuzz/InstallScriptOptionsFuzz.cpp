// The option labels of a script's argument loop: each is a dash word found in the text, never with a separator.
#include "Engine/InstallScript.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString script = Fuzz::text(data, size);
    const QSet<QString> options = InstallScript::parseOptions(script);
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
        FUZZ_CHECK(InstallScript::parseOptions(script + QLatin1String("\ndone\n  --added-after) ;;\n")) ==
                   InstallScript::parseOptions(script + QLatin1String("\ndone\n")));
    return 0;
}
