// The wizard window's speed where a user feels it: the first frame, switching pages, and the progress page
// following a script that prints 100,000 lines as fast as it can (the longest stall of the event loop, and the
// whole process's peak memory). Rendered on the offscreen platform.
#include "BenchSupport.h"
#include "Model/InertDesktop.h"
#include "Model/WizardModel.h"
#include "Views/LogView.h"
#include "Views/WizardView.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QPaintEvent>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/stat.h>

namespace {

// arg() replaces only %1, so the awk modulo, which has a space after its sign, and the %d of
// printf stay as they are. With 100000 lines every tenth is a heading, which makes 10000 of them.
// The file name carries the count, so payloads of different lengths never share a path.
QString makePayload(int lines) {
    // Every tenth line a coloured step heading, as real install output has.
    return writePayload(scratch().filePath(QStringLiteral("payload-%1").arg(lines)),
                        QStringLiteral("#!/bin/bash\nawk 'BEGIN { for (i = 1; i <= %1; i++) if (i % 10 == 0) "
                                       "printf \"\\033[1;34m==> [%d] Step %d\\033[0m\\n\", i, i; else "
                                       "printf \"output line %d of the run\\n\", i }'\n")
                            .arg(lines));
}

// Counts the paints of a widget.
class PaintWatch : public QObject {
public:
    // Set once and never cleared, so one watch answers for one view's first paint only.
    bool painted = false;

protected:
    // A filter sees the event before the widget does. The flag is therefore set just ahead of the
    // painting, and the processEvents() call that raised it returns only after the paint has run.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            painted = true;
        // False passes the event on; true would swallow the paint being timed.
        return false;
    }
};

void BM_FirstFrame(benchmark::State& state) {
    // Payload and desktop are made outside the loop, so the frame's time covers the model, the
    // view and the painting alone.
    const QString payload = makePayload(10);
    InertDesktop desktop;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        WizardModel model(payload, Lang::en, desktop);
        WizardView view(model);
        PaintWatch watch;
        view.installEventFilter(&watch);
        view.show();
        // One processEvents() call may return before the paint has arrived, so the loop goes on
        // until the watch has seen it.
        while (!watch.painted)
            QCoreApplication::processEvents();
        // The manual time is in seconds: 250,000,000 ns is reported as 0.25. Destroying the view
        // and the model comes after this line and is not counted.
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
    }
}
BENCHMARK(BM_FirstFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

void BM_PageSwitch(benchmark::State& state) {
    const QString payload = makePayload(10);
    InertDesktop desktop;
    WizardModel model(payload, Lang::en, desktop);
    model.setDocker(Checks::DockerState::running(DockerInfo{6, 50465865728LL, QStringLiteral("28.5.1"), {}}));
    model.setFreeDiskGB(200);
    WizardView view(model);
    view.show();
    // Takes the window's first showing out of the measured loop.
    QCoreApplication::processEvents();
    const QList<WizardModel::Page> pages = {
        WizardModel::Page::welcome, WizardModel::Page::checks,   WizardModel::Page::license,
        WizardModel::Page::folder,  WizardModel::Page::settings, WizardModel::Page::admin,
        WizardModel::Page::summary, WizardModel::Page::progress, WizardModel::Page::finish};
    // Counts on through the nine pages and wraps round; the 90 iterations below visit each page
    // ten times, so every page weighs the same in the mean.
    int i = 0;
    for (auto _ : state) {
        // The sync of the new page, its layout and one paint of the window.
        model.setPage(pages.at(i++ % pages.size()));
        // Layout requests are only posted, and repaint() paints at once. Sending the requests
        // first makes the paint show the new layout and keeps both inside this iteration.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        view.repaint();
    }
}
BENCHMARK(BM_PageSwitch)->Unit(benchmark::kMillisecond)->Iterations(90);

// The log view taking a batch of new lines when it already holds as many as it keeps.
void BM_LogAppendBatch(benchmark::State& state) {
    const int batch = int(state.range(0));
    LogView log;
    log.setMaximumLines(int(WizardModel::maxLines));
    log.resize(540, 230);
    log.show();
    QStringList lines;
    qint64 total = 0;
    // Fills the view to its limit before the timing starts, so every measured batch also pushes
    // old lines out.
    for (int i = 0; i < WizardModel::maxLines; ++i)
        lines << QStringLiteral("output line %1 of the run").arg(++total);
    log.setLines(lines, total);
    for (auto _ : state) {
        for (int i = 0; i < batch; ++i)
            lines << QStringLiteral("output line %1 of the run").arg(++total);
        // A batch of 100 brings the list to maxLines + 100 and the first 100 go, while total keeps
        // counting every line ever made.
        lines.remove(0, lines.size() - WizardModel::maxLines);
        log.setLines(lines, total);
        QCoreApplication::sendPostedEvents();
        log.repaint();
    }
}
BENCHMARK(BM_LogAppendBatch)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_ProgressFollow(benchmark::State& state) {
    const int lines = int(state.range(0));
    const QString payload = makePayload(lines);
    InertDesktop desktop;
    int run = 0;
    double worstGapMs = 0;
    qint64 followed = 0;
    for (auto _ : state) {
        WizardModel model(payload, Lang::en, desktop);
        // A new folder number for each iteration, so no run meets what an earlier one left behind.
        model.editConfig([&](InstallConfig& c) { c.dir = scratch().filePath(QStringLiteral("run-%1").arg(++run)); });
        model.setShowDetails(true);
        WizardView view(model);
        view.show();
        model.setPage(WizardModel::Page::summary);
        QCoreApplication::processEvents();

        // The worst gap over all iterations is kept, while the line count is that of the last one.
        worstGapMs = std::max(worstGapMs, longestStallMsOfRun(model));
        followed = model.linesTotal();
    }
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    state.counters["max_gap_ms"] = worstGapMs;
    // Linux gives ru_maxrss in kilobytes, so 204800 becomes 200. It is the peak since the process
    // started, so benchmarks run earlier count too.
    state.counters["peak_rss_MB"] = double(usage.ru_maxrss) / 1024.0;
    state.counters["lines"] = double(followed);
}
BENCHMARK(BM_ProgressFollow)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    // Declared before the application, so the folder is removed only after the application is
    // gone.
    QTemporaryDir home;
    qputenv("HOME", QFile::encodeName(home.path()));
    // These variables take precedence over HOME in Qt's standard paths; left set, they would lead
    // back to the user's own folders.
    for (const char* var : {"XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"})
        qunsetenv(var);
    // The platform plugin is chosen in the QApplication constructor, so this has to be set before
    // it.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
