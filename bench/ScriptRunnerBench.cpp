// Streaming cost of the script runner: a script prints many lines of about 60 bytes; the runner logs, decodes and
// hands every line to a callback (BM_ScriptRunnerLines), or hands the lines over as text, many at a time, the way the
// headless mode takes them (BM_ScriptRunnerText). Compare with the same script writing to /dev/null (BM_BashOnly).
#include "Engine/ScriptRunner.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <mutex>

#include <time.h>

namespace {

// CPU time of this whole process (the runner's reading and ending threads included), in milliseconds.
double processCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

QByteArray producer(long lines) {
    // awk writes in large blocks, so the producer itself is cheap.
    return "awk 'BEGIN { for (i = 0; i < " + QByteArray::number(qlonglong(lines)) +
           "; i++) printf \"==> [%d] step line with some text, numbers and \\303\\247 %08d\\n\", i % 10, i }'\n";
}

// The producing script for `lines` lines, written into temp.
QString writeProducer(const QTemporaryDir& temp, qint64 lines) {
    const QString script = temp.filePath(QStringLiteral("produce.sh"));
    QFile f(script);
    f.open(QIODevice::WriteOnly);
    f.write(producer(lines));
    return script;
}

// Runs the producer to its end with one runner per iteration; start() starts the run with the runner's callbacks.
template <typename Start> void runProducer(benchmark::State& state, Start start) {
    QTemporaryDir temp;
    const QString script = writeProducer(temp, state.range(0));
    std::atomic<long> lines{0};
    long delivered = 0;
    qint64 bytes = 0;
    const double cpuBefore = processCpuMs();
    for (auto _ : state) {
        auto runner = ScriptRunner::create(temp.filePath(QStringLiteral("logs")), Timeouts());
        lines = 0;
        std::mutex mutex;
        std::condition_variable done;
        bool exited = false;
        start(*runner, script, temp.path(), lines, [&](int) {
            const std::lock_guard<std::mutex> lock(mutex);
            exited = true;
            done.notify_all();
        });
        std::unique_lock<std::mutex> lock(mutex);
        done.wait(lock, [&] { return exited; });
        delivered = lines.load();
        bytes = QFileInfo(runner->logURL()).size();
    }
    state.counters["lines"] = double(delivered);
    state.counters["runnerCpuMs"] = (processCpuMs() - cpuBefore) / double(state.iterations());
    state.SetBytesProcessed(state.iterations() * bytes);
}

const QMap<QString, QString> producerEnv{{QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin")}};

void BM_ScriptRunnerLines(benchmark::State& state) {
    runProducer(state, [](ScriptRunner& runner, const QString& script, const QString& cwd, std::atomic<long>& lines,
                          ScriptRunner::ExitHandler onExit) {
        runner.run(
            script, {}, cwd, producerEnv, [&lines](const QString&) { lines.fetch_add(1, std::memory_order_relaxed); },
            std::move(onExit));
    });
}

void BM_ScriptRunnerText(benchmark::State& state) {
    runProducer(state, [](ScriptRunner& runner, const QString& script, const QString& cwd, std::atomic<long>& lines,
                          ScriptRunner::ExitHandler onExit) {
        runner.runText(
            script, {}, cwd, producerEnv,
            [&lines](QByteArrayView text) {
                lines.fetch_add(long(std::count(text.begin(), text.end(), '\n')), std::memory_order_relaxed);
            },
            std::move(onExit));
    });
}

void BM_BashOnly(benchmark::State& state) {
    QTemporaryDir temp;
    const QString script = writeProducer(temp, state.range(0));
    const QByteArray command = "/bin/bash '" + script.toUtf8() + "' > /dev/null";
    for (auto _ : state)
        benchmark::DoNotOptimize(std::system(command.constData()));
}

} // namespace

BENCHMARK(BM_ScriptRunnerLines)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ScriptRunnerText)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BashOnly)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
