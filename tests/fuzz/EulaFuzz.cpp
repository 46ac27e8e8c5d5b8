// The licence split: without a separator line the whole text in both languages; with one, two trimmed halves taken
// from the text that, put together again around a separator, split into the same halves.
#include "FuzzSupport.h"
#include "Licence/Eula.h"

namespace {

// A line "---" with only spaces and tabs around it.
bool hasSeparatorLine(const QString& text) {
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        QStringView l(line);
        while (!l.isEmpty() && (l.front() == QLatin1Char(' ') || l.front() == QLatin1Char('\t')))
            l = l.mid(1);
        while (!l.isEmpty() && (l.back() == QLatin1Char(' ') || l.back() == QLatin1Char('\t')))
            l.chop(1);
        if (l == QLatin1String("---"))
            return true;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString licence = Fuzz::text(data, size);
    const Eula::Halves halves = Eula::split(licence);
    FUZZ_CHECK(Eula::text(licence, Lang::tr) == halves.tr);
    FUZZ_CHECK(Eula::text(licence, Lang::en) == halves.en);
    if (!hasSeparatorLine(licence)) {
        FUZZ_CHECK(halves.tr == licence && halves.en == licence);
        return 0;
    }
    FUZZ_CHECK(licence.contains(halves.tr) && licence.contains(halves.en));
    FUZZ_CHECK(halves.tr == halves.tr.trimmed() && halves.en == halves.en.trimmed());
    FUZZ_CHECK(!halves.en.isEmpty() || halves.tr.isEmpty());
    // Trimming can leave a separator-like last line in the Turkish half (a "---" followed by a vertical tab); only a
    // half without one can be joined again unambiguously.
    if (!hasSeparatorLine(halves.tr))
        FUZZ_CHECK(Eula::split(halves.tr + QLatin1String("\n---\n") + halves.en) == halves);
    return 0;
}
