// The install script's output: cleaning, step headings and the failure of a run.
#include "Engine/LogParser.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString output = Fuzz::text(data, size);

    const QString once = LogParser::strip(output);
    FUZZ_CHECK(LogParser::strip(once) == once);
    FUZZ_CHECK(!once.contains(QLatin1Char('\r')));
    FUZZ_CHECK(once.size() <= output.size());

    for (const QString& line : output.split(QLatin1Char('\n'))) {
        const std::optional<QString> title = LogParser::step(line);
        if (!title)
            continue;
        FUZZ_CHECK(!title->isEmpty());
        FUZZ_CHECK(title->size() <= line.size());
        // A heading reads the same once its escapes are gone.
        FUZZ_CHECK(LogParser::step(LogParser::strip(line)) == title);
        // Its count, when it has one, places a step inside the run.
        const std::optional<LogParser::Step> heading = LogParser::heading(line);
        FUZZ_CHECK(heading && heading->title == *title);
        if (heading && heading->count)
            FUZZ_CHECK(heading->count->number >= 1 && heading->count->number <= heading->count->total &&
                       heading->count->total <= 9999);
    }

    // The failure is read line by line, each line cleaned on its own.
    QStringList cleanedLines;
    bool hasErrorLine = false;
    for (const QString& line : output.split(QLatin1Char('\n'))) {
        cleanedLines.append(LogParser::strip(line));
        hasErrorLine = hasErrorLine || cleanedLines.back().contains(QLatin1String("ERROR:")) ||
                       cleanedLines.back().contains(QLatin1String("HATA:"));
    }
    const std::optional<Failure> failure = LogParser::failure(output);
    FUZZ_CHECK(!failure || hasErrorLine);
    FUZZ_CHECK(LogParser::failure(cleanedLines.join(QLatin1Char('\n'))) == failure);
    if (failure)
        FUZZ_CHECK(failure->code.isEmpty() ||
                   LogParser::codePattern().match(failure->code).captured(0) == failure->code);
    return 0;
}
