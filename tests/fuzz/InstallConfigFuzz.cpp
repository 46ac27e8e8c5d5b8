// The headless configuration file: whatever decodes encodes to a file that decodes back to the same settings.
#include "Config/InstallConfig.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QStringList languages{QStringLiteral("tr-TR"), QStringLiteral("en-US")};
    std::optional<InstallConfig> config;
    try {
        config = InstallConfig::decode(Fuzz::bytes(data, size), languages);
    } catch (const InstallConfig::DecodeError& error) {
        FUZZ_CHECK(!error.key.isEmpty() || !error.reason.isEmpty());
        return 0;
    }
    const QByteArray encoded = config->encode();
    const InstallConfig again = InstallConfig::decode(encoded, languages);
    FUZZ_CHECK(again == *config);
    FUZZ_CHECK(again.encode() == encoded);
    FUZZ_CHECK(InstallConfig::fromJson(config->toJson(), languages) == *config);
    return 0;
}
