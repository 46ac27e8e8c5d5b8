// Speed of the failure report's redaction on a big install log.
//
//   ReportBench                                  Google Benchmark cases on a generated ~100 MB log in memory
//   ReportBench --generate FILE [MB]             writes the generated log (default 100 MB) to FILE
//   ReportBench --make FILE [KNOWN…]             one Report::make over FILE, timed (run under /usr/bin/time -v)
//   ReportBench --redact FILE OUT [KNOWN…]       strip and redact the whole of FILE, timed, result written to OUT
//   (ORVANTIC_BENCH_REPEAT=n repeats the timed work of --make and --redact and reports the fastest run)
//
// The log holds docker-like output with colour sequences and carriage returns, Turkish and English lines, and a
// few secrets of every kind the report removes (key blocks over several lines among them).
#include "Engine/LogParser.h"
#include "Report/Redaction.h"
#include "Report/ReportContents.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

const QStringList defaultKnown = {QStringLiteral("Hunter2-Orvantic!"), QStringLiteral("QRST-2345-WXYZ")};

QByteArray generateLog(qint64 targetBytes, bool withSecrets = true) {
    QRandomGenerator rng(424242);
    const char* services[] = {"web", "controller", "runner-1", "runner-2", "redad", "tower", "updater", "demo"};
    const char* words[] = {"pulling", "layer",     "extracting", "verifying", "checksum",   "container", "network",
                           "volume",  "healthy",   "starting",   "created",   "removed",    "image",     "digest",
                           "görüntü", "çekiliyor", "ağ",         "birim",     "başlatıldı", "hazır",     "kapsayıcı"};
    const char* secrets[] = {
        "bash install.sh docker --yes --admin-email admin@example.com --admin-password Hunter2-Orvantic!",
        "ORVANTIC_ADMIN_PASSWORD=Zx9-very-secret",
        "Password: s3cr3t-value",
        "yönetici şifre: gizli-değer-42",
        "ORVANTIC_SETUP_CODE=QRST-2345-WXYZ",
        "export OTEL_EXPORTER_OTLP_HEADERS=authorization=ovotlp_AbCdEf0123456789.xyz",
        "tower agent token ovtower_9f8e7d6c5b4a runner key ovrun_q1w2e3r4",
        "signed OVR1.eyJzdWIiOiJydW5uZXIifQ.c2lnbmF0dXJlLXZhbHVl accepted",
        "curl -H 'Authorization: Bearer eyJhbGciOiJIUzI1NiJ9.payload.sig' http://localhost:8080/api",
        "cloning https://deploy:gh-pass-123@git.example.com/orvantic/charts.git",
        "Kurulum kodunuz (setup code): QRST-2345-WXYZ",
        "api_key = 0123456789abcdef license_key: LK-998877",
        "config {\"adminPassword\": \"Zx9 very secret\", \"user\": \"admin\"}",
        "mysql -u root -pZx9-secret orvantic",
        "Yönetici parolası: gizli-değer-42",
        "redis://:Zx9-secret@cache:6379/0",
        "-----BEGIN OPENSSH PRIVATE KEY-----\nb3BlbnNzaC1rZXktdjEAAAAABG5vbmUAAAAEbm9uZQAAAAAAAAAB\n"
        "-----END OPENSSH PRIVATE KEY-----",
        "settings:\n  admin_password: |\n    Zx9 very secret\n  port: 8080",
        "Kurulum kodunuz (setup code): 2ZN7 FT9A DBD8",
        "export OVRUN_AbC123xyz789QwE",
        "sig OVR1.eyJzdWIiOiJydW5uZXIifQ",
        "The admin password is Hunter2024.",
        "docker login https://admin:oQDMcxxnDkc9RO4U @registry.local",
        "git clone https://zoJfHWrLHtTEz3@git.example.com/team/repo.git",
        "db:\n  password:\n    Zx9-next-line",
        "echo Hunter2-Or\\\nvantic! | login",
        "git push --secret-scanning=off",
        "setup code (typed): ghgq-6ht3-k7se",
        "credentials:\n🔑 Admin_password: 👇\n   ➜ Zx9-next-line ✅",
    };
    QByteArray out;
    out.reserve(targetBytes + 4096);
    qint64 line = 0;
    while (out.size() < targetBytes) {
        ++line;
        const int kind = int(rng.bounded(100));
        const int sec = int(line % 60), min = int((line / 60) % 60);
        char stamp[40];
        std::snprintf(stamp, sizeof stamp, "2024-06-01T10:%02d:%02d.%03dZ", min, sec, int(line % 1000));
        if (withSecrets && line % 9973 == 0) {
            out += stamp;
            out += ' ';
            out += secrets[(line / 9973) % (sizeof secrets / sizeof *secrets)];
        } else if (kind < 35) {
            // docker pull progress, redrawn in place
            out += "\x1B[1A\x1B[2K";
            out += QByteArray::number(rng.generate64() & 0xFFFFFFFFFFFull, 16);
            out += ": Downloading [";
            const int done = int(rng.bounded(20));
            out += QByteArray(done, '=') + '>' + QByteArray(19 - done, ' ');
            out += "] " + QByteArray::number(rng.bounded(900)) + "MB/912MB\r";
        } else if (kind < 75) {
            out += stamp;
            out += " INFO  [";
            out += services[rng.bounded(8)];
            out += "] ";
            const int n = 2 + int(rng.bounded(3));
            for (int i = 0; i < n; ++i) {
                out += words[rng.bounded(int(sizeof words / sizeof *words))];
                out += ' ';
            }
            out += "id=" + QByteArray::number(rng.generate(), 16);
        } else if (kind < 85) {
            out += "==> [" + QByteArray::number(line % 12) + "] ";
            out += (kind & 1) ? "Görüntüler indiriliyor ve kapsayıcılar başlatılıyor" : "Pulling images and starting";
        } else if (kind < 93) {
            out += "\x1B[32m ✔ Container orvantic-" + QByteArray(services[rng.bounded(8)]) + "-1  Started\x1B[0m";
        } else {
            out += " Server Version: 24.0." + QByteArray::number(rng.bounded(9)) +
                   "  Total Memory: 7.6GiB  CPUs: 8  Docker Root Dir: /var/lib/docker";
        }
        out += '\n';
    }
    return out;
}

QByteArray readFile(const char* path) {
    QFile f(QString::fromLocal8Bit(path));
    if (!f.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", path);
        std::exit(2);
    }
    return f.readAll();
}

QStringList knownFrom(int argc, char** argv, int first) {
    if (argc <= first)
        return defaultKnown;
    QStringList known;
    for (int i = first; i < argc; ++i)
        known << QString::fromLocal8Bit(argv[i]);
    return known;
}

double mb(qint64 bytes) {
    return double(bytes) / 1e6;
}

// Processor time of the whole process (all threads), in seconds.
double cpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// ORVANTIC_BENCH_REPEAT runs the timed work that many times and keeps the fastest run (default 1).
int repeats() {
    return qMax(1, qEnvironmentVariableIntValue("ORVANTIC_BENCH_REPEAT"));
}

int runMake(int argc, char** argv) {
    QElapsedTimer timer;
    timer.start();
    QByteArray bytes = readFile(argv[2]);
    const qint64 size = bytes.size();
    const QString text = QString::fromUtf8(bytes);
    bytes = QByteArray(); // only the text is kept, as in the installer
    const double loadS = timer.nsecsElapsed() / 1e9;
    const QStringList known = knownFrom(argc, argv, 3);
    double makeS = 1e9, makeCpu = 1e9;
    qsizetype tailBytes = 0;
    for (int run = 0; run < repeats(); ++run) {
        timer.restart();
        const double cpu0 = cpuSeconds();
        const Report::Fields f =
            Report::make({QStringLiteral("failed"), QString(), QStringLiteral("OV-1.3.0-L1")},
                         QStringLiteral("Pulling images"), text, QStringLiteral("1.3.0"), Lang::en, known);
        makeS = qMin(makeS, timer.nsecsElapsed() / 1e9);
        makeCpu = qMin(makeCpu, cpuSeconds() - cpu0);
        tailBytes = f.logTail.toUtf8().size();
    }
    std::printf("make: %.1f MB, %lld lines; read+decode %.3f s; make %.6f s wall = %.0f MB/s, %.6f s CPU; "
                "logTail %lld bytes\n",
                mb(size), qlonglong(text.count(QLatin1Char('\n'))), loadS, makeS, mb(size) / makeS, makeCpu,
                qlonglong(tailBytes));
    return 0;
}

int runRedact(int argc, char** argv) {
    const QByteArray bytes = readFile(argv[2]);
    const qint64 size = bytes.size();
    const QString text = QString::fromUtf8(bytes);
    const QStringList known = knownFrom(argc, argv, 4);
    double stripS = 1e9, redactS = 1e9, totalS = 1e9, totalCpu = 1e9;
    QString redacted;
    qsizetype tailBytes = 0;
    for (int run = 0; run < repeats(); ++run) {
        redacted = QString();
        QElapsedTimer timer;
        timer.start();
        const double cpu0 = cpuSeconds();
        const QString cleaned = LogParser::strip(text);
        const double strip = timer.nsecsElapsed() / 1e9;
        redacted = Report::redact(cleaned, known);
        const double redact = timer.nsecsElapsed() / 1e9 - strip;
        tailBytes = Report::tail(redacted, Report::maxTail).toUtf8().size();
        const double total = timer.nsecsElapsed() / 1e9;
        const double cpu = cpuSeconds() - cpu0;
        if (total < totalS) {
            stripS = strip;
            redactS = redact;
            totalS = total;
        }
        totalCpu = qMin(totalCpu, cpu);
    }
    std::printf("redact-all: %.1f MB; strip %.3f s; redact %.3f s; strip+redact+tail %.3f s wall = %.0f MB/s, "
                "%.3f s CPU; logTail %lld bytes\n",
                mb(size), stripS, redactS, totalS, mb(size) / totalS, totalCpu, qlonglong(tailBytes));
    QFile out(QString::fromLocal8Bit(argv[3]));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(redacted.toUtf8()) < 0) {
        std::fprintf(stderr, "cannot write %s\n", argv[3]);
        return 2;
    }
    return 0;
}

// ---- Google Benchmark cases ---------------------------------------------------------------------------------------

const QString& bigLog() {
    static const QString text = QString::fromUtf8(generateLog(100'000'000));
    return text;
}

void BM_MakeReport(benchmark::State& state) {
    const QString& text = bigLog();
    for (auto _ : state) {
        Report::Fields f = Report::make({QStringLiteral("failed"), QString(), QString()}, QString(), text,
                                        QStringLiteral("1.3.0"), Lang::en, defaultKnown);
        benchmark::DoNotOptimize(f);
    }
    state.SetBytesProcessed(state.iterations() * 100'000'000);
}
BENCHMARK(BM_MakeReport)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_StripWholeLog(benchmark::State& state) {
    const QString& text = bigLog();
    for (auto _ : state) {
        QString cleaned = LogParser::strip(text);
        benchmark::DoNotOptimize(cleaned);
    }
    state.SetBytesProcessed(state.iterations() * 100'000'000);
}
BENCHMARK(BM_StripWholeLog)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RedactWholeLog(benchmark::State& state) {
    static const QString cleaned = LogParser::strip(bigLog());
    for (auto _ : state) {
        QString redacted = Report::redact(cleaned, defaultKnown);
        benchmark::DoNotOptimize(redacted);
    }
    state.SetBytesProcessed(state.iterations() * 100'000'000);
}
BENCHMARK(BM_RedactWholeLog)->Unit(benchmark::kMillisecond)->UseRealTime();

// Lines no rule touches: the quick checks alone, no copy of the text.
void BM_RedactLogWithoutSecrets(benchmark::State& state) {
    static const QString cleaned = LogParser::strip(QString::fromUtf8(generateLog(100'000'000, false)));
    for (auto _ : state) {
        QString redacted = Report::redact(cleaned, defaultKnown);
        benchmark::DoNotOptimize(redacted);
    }
    state.SetBytesProcessed(state.iterations() * 100'000'000);
}
BENCHMARK(BM_RedactLogWithoutSecrets)->Unit(benchmark::kMillisecond)->UseRealTime();

// The worst case for the rules that mark spans: every line holds forms that only they find.
void BM_RedactMarkedFormLines(benchmark::State& state) {
    static const QString text = [] {
        QString t;
        for (int i = 0; i < 20000; ++i)
            t += QStringLiteral("{\"adminPassword\": \"a b%1\"} mysql -pX%1 X-API-Key: k%1 redis://:p%1@h BEARER "
                                "eyJ%1abcdefgh Parolanız: g%1\n")
                     .arg(i);
        return t;
    }();
    for (auto _ : state) {
        QString redacted = Report::redact(text, {});
        benchmark::DoNotOptimize(redacted);
    }
    state.SetBytesProcessed(state.iterations() * text.toUtf8().size());
}
BENCHMARK(BM_RedactMarkedFormLines)->Unit(benchmark::kMillisecond)->UseRealTime();

// The worst case for the pre-checks and the rules that rewrite the line: every line holds secrets.
void BM_RedactSecretLines(benchmark::State& state) {
    static const QString text = [] {
        QString t;
        for (int i = 0; i < 20000; ++i)
            t += QStringLiteral("--token abc%1 password=x Bearer y https://u:p@h ovrun_z OVR1.a.b QRST-2345-WXYZ\n")
                     .arg(i);
        return t;
    }();
    for (auto _ : state) {
        QString redacted = Report::redact(text, {});
        benchmark::DoNotOptimize(redacted);
    }
    state.SetBytesProcessed(state.iterations() * text.toUtf8().size());
}
BENCHMARK(BM_RedactSecretLines)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::strcmp(argv[1], "--generate") == 0) {
        const qint64 megabytes = argc >= 4 ? QByteArray(argv[3]).toLongLong() : 100;
        QFile f(QString::fromLocal8Bit(argv[2]));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(generateLog(megabytes * 1'000'000)) < 0) {
            std::fprintf(stderr, "cannot write %s\n", argv[2]);
            return 2;
        }
        return 0;
    }
    if (argc >= 3 && std::strcmp(argv[1], "--make") == 0)
        return runMake(argc, argv);
    if (argc >= 4 && std::strcmp(argv[1], "--redact") == 0)
        return runRedact(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
