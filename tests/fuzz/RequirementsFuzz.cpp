// The payload's requirements file and what `docker compose version --short` prints: a minimum that reads is
// MAJOR.MINOR in digits and reads back the same; any printed version reads as two non-negative numbers, and judging
// it against a minimum agrees with comparing the two.
#include "Environment/Requirements.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes = Fuzz::bytes(data, size);
    const std::optional<Requirements::Minimum> minimum = Requirements::composeMinimum(bytes);
    if (minimum) {
        FUZZ_CHECK(minimum->version.major >= 0 && minimum->version.minor >= 0);
        const qsizetype dot = minimum->text.indexOf(QLatin1Char('.'));
        FUZZ_CHECK(dot > 0 && dot < minimum->text.size() - 1 && minimum->text.count(QLatin1Char('.')) == 1);
        for (const QChar c : minimum->text)
            FUZZ_CHECK(c == QLatin1Char('.') || (c >= QLatin1Char('0') && c <= QLatin1Char('9')));
        FUZZ_CHECK(Requirements::composeMinimum("COMPOSE_MINIMUM=" + minimum->text.toLatin1()) == minimum);
    }

    const QString printed = Fuzz::text(data, size);
    const Requirements::Version version = Requirements::composeVersion(printed);
    FUZZ_CHECK(version.major >= 0 && version.minor >= 0);
    const Requirements::Minimum fixed{{2, 20}, QStringLiteral("2.20")};
    for (const std::optional<Requirements::Minimum>& against : {minimum, std::optional(fixed)}) {
        const Requirements::Compose judged = Requirements::judge(printed, against);
        if (printed.trimmed().isEmpty())
            FUZZ_CHECK(judged == Requirements::Compose::missing);
        else if (against)
            FUZZ_CHECK((judged == Requirements::Compose::tooOld) == (version < against->version));
        else
            FUZZ_CHECK(judged == Requirements::Compose::ok);
    }
    FUZZ_CHECK(Requirements::judge(std::nullopt, fixed) == Requirements::Compose::missing);
    return 0;
}
