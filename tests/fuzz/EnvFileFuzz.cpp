// The product's .env file: every value read comes from one KEY=value line of the text.
#include "FuzzSupport.h"
#include "Installation/EnvFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text = Fuzz::text(data, size);
    const QMap<QString, QString> values = EnvFile::parse(text);
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        FUZZ_CHECK(!it.key().contains(QLatin1Char('=')) && !it.key().contains(QLatin1Char('\n')));
        FUZZ_CHECK(!it.value().contains(QLatin1Char('\n')));
        FUZZ_CHECK(!it.key().startsWith(QLatin1Char('#')));
        FUZZ_CHECK(text.contains(it.key() + QLatin1Char('=') + it.value()));
    }
    // Written back one per line, the values read the same.
    QString written;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        if (!it.key().isEmpty() && !it.key().front().isSpace() && !it.value().isEmpty() && !it.value().back().isSpace())
            written += it.key() + QLatin1Char('=') + it.value() + QLatin1Char('\n');
    const QMap<QString, QString> again = EnvFile::parse(written);
    for (auto it = again.cbegin(); it != again.cend(); ++it)
        FUZZ_CHECK(values.value(it.key()) == it.value());
    return 0;
}
