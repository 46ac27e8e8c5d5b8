// "docker info" answers: what parses is real-sized, reads back the same and classifies without undefined behaviour.
#include "Environment/DockerInfo.h"
#include "FuzzSupport.h"

#include <cstring>
#include <limits>

namespace {

// Feeds the same bytes to the parser as text and, when there are enough, to the classifier as two
// raw integers. A parsed answer must stay within bounds and survive being written out as
// "cpus|memory|version" and parsed again; a profile may be given only when its CPU minimum is met
// and memory is not negative.
void classifyAny(qint64 cpus, qint64 memBytes) {
    const std::optional<ResourceProfile> profile = ResourceProfile::classify(cpus, memBytes);
    if (profile)
        FUZZ_CHECK(cpus >= profile->minCPU && memBytes >= 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text = Fuzz::text(data, size);
    if (const std::optional<DockerInfo> info = DockerInfo::parse(text)) {
        FUZZ_CHECK(info->cpus >= 0 && info->cpus <= (qint64(1) << 20));
        FUZZ_CHECK(info->memBytes >= 0 && info->memBytes <= (qint64(1) << 50));
        const QString again = QString::number(info->cpus) + QLatin1Char('|') + QString::number(info->memBytes) +
                              QLatin1Char('|') + info->serverVersion;
        // A version with a bar or outer whitespace is left out, as the joined text need not parse
        // back to the same value.
        if (!info->serverVersion.contains(QLatin1Char('|')) && info->serverVersion == info->serverVersion.trimmed())
            FUZZ_CHECK(DockerInfo::parse(again) == info);
        (void)info->profile();
        (void)info->memGB();
    }
    // classify takes any pair of values, whatever a caller hands it.
    if (size >= 16) {
        qint64 cpus, memBytes;
        // Copied bytewise because the input has no guaranteed alignment for a qint64.
        std::memcpy(&cpus, data, 8);
        std::memcpy(&memBytes, data + 8, 8);
        classifyAny(cpus, memBytes);
        classifyAny(std::numeric_limits<qint64>::min(), memBytes);
        classifyAny(cpus, std::numeric_limits<qint64>::max());
    }
    return 0;
}
