// How the wizard model copes with a script that prints a million lines as fast as it can: the longest time the main
// thread's event loop went without a turn while the lines streamed in, and the whole run's time, against the same
// script run the headless way (the engine alone, every line written out on the runner's thread).
#include "BenchSupport.h"
#include "Engine/Engine.h"
#include "Engine/ScriptRunner.h"
#include "Model/InertDesktop.h"
#include "Model/WizardModel.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <future>

#include <sys/stat.h>

namespace {

constexpr int lineCount = 1000000;

QString makePayload(const QString& dir) {
    return writePayload(
        dir,
        QStringLiteral("#!/bin/bash\necho '==> [1/1] Streaming'\nseq -f 'output line %.0f' 1 %1\n").arg(lineCount));
}

void BM_WizardModelStream(benchmark::State& state) {
    const QString payload = makePayload(scratch().filePath(QStringLiteral("payload")));
    InertDesktop desktop;
    int run = 0;
    double worstGapMs = 0;
    qint64 lastLines = 0;
    for (auto _ : state) {
        WizardModel model(payload, Lang::en, desktop);
        model.editConfig([&](InstallConfig& c) { c.dir = scratch().filePath(QStringLiteral("model-%1").arg(++run)); });
        // A view that reads what changed, as the progress page does.
        qint64 seen = 0;
        QObject::connect(&model, &WizardModel::changed, [&](WizardModel::Property p) {
            if (p == WizardModel::Property::lines && !model.lines().isEmpty())
                seen += model.lines().last().size();
        });
        model.setPage(WizardModel::Page::summary);

        worstGapMs = std::max(worstGapMs, longestStallMsOfRun(model));
        lastLines = model.linesTotal();
        benchmark::DoNotOptimize(seen);
    }
    state.counters["max_gap_ms"] = worstGapMs;
    state.counters["lines"] = double(lastLines);
}
BENCHMARK(BM_WizardModelStream)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_HeadlessStyleStream(benchmark::State& state) {
    const QString payload = makePayload(scratch().filePath(QStringLiteral("payload")));
    std::FILE* sink = std::fopen("/dev/null", "w");
    int run = 0;
    for (auto _ : state) {
        InstallConfig config(scratch().filePath(QStringLiteral("headless-%1").arg(++run)), Lang::en);
        Engine engine(config, payload, ScriptRunner::defaultLogDir(), Timeouts());
        std::promise<Engine::Outcome> finished;
        engine.start(
            [sink](const QString& line) {
                const QByteArray bytes = line.toUtf8();
                std::fwrite(bytes.constData(), 1, size_t(bytes.size()), sink);
                std::fputc('\n', sink);
            },
            [&finished](const Engine::Outcome& outcome) { finished.set_value(outcome); });
        benchmark::DoNotOptimize(finished.get_future().get());
    }
    std::fclose(sink);
}
BENCHMARK(BM_HeadlessStyleStream)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    // Runs and their settings go to a home of their own, never the user's.
    QTemporaryDir home;
    qputenv("HOME", QFile::encodeName(home.path()));
    for (const char* var : {"XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"})
        qunsetenv(var);
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
