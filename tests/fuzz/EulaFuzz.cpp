// The licence split: two trimmed halves, never a separator line inside the Turkish one, and nothing invented.
#include "FuzzSupport.h"
#include "Licence/Eula.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString licence = Fuzz::text(data, size);
    const Eula::Halves halves = Eula::split(licence);
    FUZZ_CHECK(Eula::text(licence, Lang::tr) == halves.tr);
    FUZZ_CHECK(Eula::text(licence, Lang::en) == halves.en);
    FUZZ_CHECK(licence.contains(halves.tr) && licence.contains(halves.en));
    if (halves.tr == licence && halves.en == licence)
        return 0; // no separator: the whole text in both languages
    FUZZ_CHECK(halves.tr == halves.tr.trimmed() && halves.en == halves.en.trimmed());
    for (const QString& line : halves.tr.split(QLatin1Char('\n')))
        FUZZ_CHECK(line.trimmed() != QLatin1String("---") || line.contains(QChar(0x0B)) || line.contains(QChar(0x0C)) ||
                   line.contains(QLatin1Char('\r')));
    FUZZ_CHECK(!halves.en.isEmpty() || halves.tr.isEmpty());
    return 0;
}
