// The installer against a real Docker engine instead of the fake: this machine's dockerd on a socket of its own
// (RealDockerEngine), reached through DOCKER_HOST with its own client first on PATH. What the headless mode, the dry
// run and the model's checks read off it; the engine stopped, started while the model waits, and stopped in the
// middle of a run; the payload's own install script on an engine without Compose. Where no engine can start here
// every case is skipped, saying why, except under CI, where that fails.
#include "Environment/CheckRows.h"
#include "Environment/ResourceProfile.h"
#include "HeadlessHarness.h"
#include "ModelTestSupport.h"
#include "RealDockerEngine.h"
#include "Report/ReportContents.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <cstdio>

namespace {

// What the engine says of itself, read through its client's JSON rather than the format the program asks for.
struct EngineFacts {
    qint64 cpus = 0;
    qint64 memBytes = 0;
    QString version;
};

EngineFacts factsOf(const RealDockerEngine& engine) {
    const TestSupport::ProcessRun info =
        engine.client({QStringLiteral("info"), QStringLiteral("--format"), QStringLiteral("{{json .}}")});
    const QJsonObject o = QJsonDocument::fromJson(info.out).object();
    return {o.value(QStringLiteral("NCPU")).toInteger(), o.value(QStringLiteral("MemTotal")).toInteger(),
            o.value(QStringLiteral("ServerVersion")).toString()};
}

// The "docker: " line for these figures, formatted here.
QString dockerLine(const EngineFacts& f) {
    char memory[64];
    // Never cut short: a byte count that fits a qint64 is under 10^10 GiB, a dozen characters at most.
    (void)std::snprintf(memory, sizeof memory, "%.1f", double(f.memBytes) / 1073741824.0);
    const std::optional<ResourceProfile> profile = ResourceProfile::classify(f.cpus, f.memBytes);
    return QStringLiteral("docker: %1 CPU, %2 GB, profile %3")
        .arg(QString::number(f.cpus), QString::fromLatin1(memory),
             profile ? profile->name(Lang::en) : QStringLiteral("-"));
}

// COMPOSE_MINIMUM as the payload's file sets it, read here with a pattern of the test's own.
QString composeMinimumText() {
    const QString file = QString::fromUtf8(
        TestSupport::readFile(TestSupport::sourceDir() + QStringLiteral("/payload/lib/requirements.sh")));
    return QRegularExpression(QStringLiteral("^COMPOSE_MINIMUM=(\\S+)$"), QRegularExpression::MultilineOption)
        .match(file)
        .captured(1);
}

QString composeNeeded(Lang lang) {
    return lang
        .t(QStringLiteral("Docker Compose %1 ya da yenisi gerekir; Docker Desktop'u güncelleyin."),
           QStringLiteral("Docker Compose %1 or later is needed; update Docker Desktop."))
        .arg(composeMinimumText());
}

// The error code of the payload's fail call whose English message is on the line holding text.
QString payloadCode(const QString& text) {
    const QStringList lines =
        QString::fromUtf8(TestSupport::readFile(TestSupport::sourceDir() + QStringLiteral("/payload/install.sh")))
            .split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (lines[i].contains(text))
            return QStringLiteral("OV-1.3.0-L") + QString::number(i + 1);
    return QString();
}

const Failure composeMissing = {QStringLiteral("Docker Compose was not found."),
                                QStringLiteral("Update Docker Desktop; Compose comes with it."),
                                payloadCode(QStringLiteral("\"Docker Compose was not found.\""))};

// One engine for every test of the suite: started before the first, stopped and removed after the last (also
// after a failed one). A test that stops it leaves it to the next test's SetUp to start it again.
template <typename Base> class WithEngine : public Base {
protected:
    static void SetUpTestSuite() {
        engine_ = std::make_unique<RealDockerEngine>();
        if (!engine_->unavailable().isEmpty())
            // A note for the reader of the log, best effort: the tests skip or fail with the reason themselves.
            (void)std::fprintf(stderr, "No real Docker engine: %s\n", qPrintable(engine_->unavailable()));
    }
    static void TearDownTestSuite() { engine_.reset(); }

    void SetUp() override {
        Base::SetUp();
        if (::testing::Test::HasFatalFailure())
            return;
        if (const QString why = engine_->unavailable(); !why.isEmpty()) {
            if (!qEnvironmentVariableIsEmpty("CI"))
                FAIL() << "CI runs the real-engine tests, but no engine can start: " << why.toStdString();
            GTEST_SKIP() << "no real Docker engine: " << why.toStdString();
        }
        ASSERT_TRUE(engine_->start()) << engine_->log().toStdString();
    }

    static RealDockerEngine& engine() { return *engine_; }

private:
    inline static std::unique_ptr<RealDockerEngine> engine_;
};

} // namespace

// ---- The headless mode and the dry run: the built program, the engine passed on in its environment --------------

class RealDockerHeadless : public WithEngine<HeadlessHarness> {
protected:
    void SetUp() override {
        WithEngine::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        env = engine().environment(env);
    }

    HeadlessResult dryRun(const QJsonObject& config) {
        const QString configPath = path(QStringLiteral("dry-%1.json").arg(++configs));
        TestSupport::writeFile(configPath, QJsonDocument(config).toJson());
        return runRaw({QStringLiteral("--headless-config"), configPath, QStringLiteral("--dry-run")});
    }
};

TEST_F(RealDockerHeadless, ReadsTheEnginesOwnFiguresAndStopsWhereItsComposeIsMissing) {
    const EngineFacts facts = factsOf(engine());
    ASSERT_GT(facts.cpus, 0);
    ASSERT_FALSE(facts.version.isEmpty());
    DockerInfo info;
    info.cpus = facts.cpus;
    info.memBytes = facts.memBytes;
    info.serverVersion = facts.version;

    const auto check = [&](const Lang lang) {
        QJsonObject config = installConfig(QStringLiteral("dry-") + lang.rawValue());
        config[QStringLiteral("uiLang")] = lang.rawValue();

        // The dry run: the figures, then Compose judged as the script judges it, and no RESULT line.
        const HeadlessResult dry = dryRun(config);
        EXPECT_EQ(dry.status, 1) << dry.transcript();
        const QStringList out = dry.outLines();
        ASSERT_GE(out.size(), 5) << dry.transcript();
        EXPECT_EQ(out[0], dockerLine(facts));
        EXPECT_EQ(out[2], QStringLiteral("check: docker warn Docker Desktop — Docker ") + facts.version +
                              QStringLiteral(". ") + composeNeeded(lang));
        EXPECT_EQ(out[3], lang.t(QStringLiteral("check: compose fail Docker Compose — bulunamadı"),
                                 QStringLiteral("check: compose fail Docker Compose — not found")));
        const CheckRows::Row resources = CheckRows::resources(info, lang);
        EXPECT_EQ(out[4], QStringLiteral("check: resources ") + CheckRows::stateName(resources.state) +
                              QLatin1Char(' ') + resources.title + QStringLiteral(" — ") + resources.detail);
        EXPECT_TRUE(dry.outLinesStartingWith(QStringLiteral("RESULT:")).isEmpty()) << dry.transcript();
        EXPECT_TRUE(dry.outLinesStartingWith(QStringLiteral("would run:")).isEmpty()) << dry.transcript();
        EXPECT_EQ(dry.errLines(), QStringList{lang.t(QStringLiteral("HATA: Docker Compose bulunamadı. "),
                                                     QStringLiteral("ERROR: Docker Compose was not found. ")) +
                                              composeNeeded(lang)});
    };
    for (const Lang lang : {Lang::en, Lang::tr}) {
        SCOPED_TRACE(lang.rawValue().toStdString());
        check(lang);
    }

    // The run itself: the same figures, and the payload's script stops at Compose with its message, fix and code,
    // after reading the engine's version itself.
    const HeadlessResult installRun = run(installConfig(QStringLiteral("run")), TestSupport::builtPayloadDir());
    EXPECT_EQ(installRun.status, 1) << installRun.transcript();
    ASSERT_FALSE(installRun.outLines().isEmpty()) << installRun.transcript();
    EXPECT_EQ(installRun.outLines().first(), dockerLine(facts));
    EXPECT_TRUE(installRun.outLines().contains(QStringLiteral("    Docker ") + facts.version))
        << installRun.transcript();
    for (const QString& line :
         {QStringLiteral("ERROR: ") + composeMissing.message, QStringLiteral("Fix: ") + composeMissing.fix,
          QStringLiteral("Code: ") + composeMissing.code})
        EXPECT_TRUE(installRun.outLines().contains(line)) << line.toStdString() << "\n" << installRun.transcript();
    EXPECT_EQ(installRun.lastOutLine(), QStringLiteral("RESULT: failed message=") + composeMissing.message +
                                            QStringLiteral(" fix=") + composeMissing.fix + QStringLiteral(" code=") +
                                            composeMissing.code);
}

TEST_F(RealDockerHeadless, StoppedEngineIsDockerNotRunning) {
    engine().stop();
    const struct {
        const char* name;
        bool dryRun;
        const char* lang;
        QString error;
    } cases[] = {
        {"run", false, "en", QStringLiteral("ERROR: Docker Desktop is not running.")},
        {"dry run", true, "en", QStringLiteral("ERROR: Docker Desktop is not running.")},
        {"dry run, Turkish", true, "tr", QStringLiteral("HATA: Docker Desktop çalışmıyor.")},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QJsonObject config = installConfig(QStringLiteral("stopped%1").arg(++n));
        config[QStringLiteral("uiLang")] = QString::fromLatin1(c.lang);
        const HeadlessResult r = c.dryRun ? dryRun(config) : run(config, TestSupport::builtPayloadDir());
        const std::string what = std::string(c.name) + "\n" + r.transcript();
        EXPECT_EQ(r.status, 1) << what;
        EXPECT_EQ(r.errLines(), QStringList{c.error}) << what;
        EXPECT_TRUE(r.out.isEmpty()) << what;
        EXPECT_FALSE(QFileInfo::exists(config[QStringLiteral("dir")].toString())) << what;
    }
}

// ---- The wizard's model: its checks, its wait for Docker and its run, in this process ---------------------------

class RealDockerModel : public WithEngine<ModelTest::Fixture> {
protected:
    // The model runs docker in this process: the engine is named in its environment for the whole suite.
    static void SetUpTestSuite() {
        WithEngine::SetUpTestSuite();
        saved_ = QProcessEnvironment::systemEnvironment();
        const QProcessEnvironment env = engine().environment(saved_);
        for (const QString& key : saved_.keys())
            if (key.startsWith(QLatin1String("DOCKER_")))
                qunsetenv(qPrintable(key));
        for (const char* key : {"DOCKER_HOST", "PATH"})
            qputenv(key, env.value(QString::fromLatin1(key)).toLocal8Bit());
    }
    static void TearDownTestSuite() {
        qunsetenv("DOCKER_HOST");
        for (const QString& key : saved_.keys())
            if (key.startsWith(QLatin1String("DOCKER_")) || key == QLatin1String("PATH"))
                qputenv(qPrintable(key), saved_.value(key).toLocal8Bit());
        WithEngine::TearDownTestSuite();
    }

    std::unique_ptr<WizardModel> summaryModel(const QString& payload, const QString& dir) {
        auto model = makeModel(payload);
        model->editConfig([&](InstallConfig& c) {
            c.dir = dir;
            const auto [port, grpcPort] = TestSupport::freePorts();
            c.port = port;
            c.grpcPort = grpcPort;
        });
        model->setPage(WizardModel::Page::summary);
        return model;
    }

    static bool finished(const WizardModel& model) {
        return model.page() == WizardModel::Page::finish && !model.running() && !model.busy();
    }

    static bool checked(const WizardModel& model) { return model.docker() && !model.checking(); }

private:
    inline static QProcessEnvironment saved_;
};

TEST_F(RealDockerModel, ChecksReadTheEngineAndWarnOfItsMissingCompose) {
    const EngineFacts facts = factsOf(engine());
    const QString stoppedEN = QStringLiteral("Installed but not running. The button below starts it and waits until "
                                             "it is ready; or start it yourself and press Retry when the whale icon "
                                             "settles.");
    const struct {
        const char* name;
        bool running;
        Lang lang;
        CheckRows::Row row;
    } cases[] = {
        {"running",
         true,
         Lang::en,
         {CheckRows::State::warn, QStringLiteral("Docker Desktop"),
          QStringLiteral("Docker ") + facts.version + QStringLiteral(". ") + composeNeeded(Lang::en)}},
        {"running, Turkish",
         true,
         Lang::tr,
         {CheckRows::State::warn, QStringLiteral("Docker Desktop"),
          QStringLiteral("Docker ") + facts.version + QStringLiteral(". ") + composeNeeded(Lang::tr)}},
        {"stopped", false, Lang::en, {CheckRows::State::fail, QStringLiteral("Docker Desktop"), stoppedEN}},
    };
    const auto check = [&](const auto& c) {
        if (c.running) {
            ASSERT_TRUE(engine().start()) << engine().log().toStdString();
        } else {
            engine().stop();
        }
        auto model = makeModel(TestSupport::builtPayloadDir(), c.lang);
        model->runChecks();
        ASSERT_TRUE(TestSupport::waitUntil([&] { return checked(*model); }, 60000));
        const Checks::DockerState& docker = *model->docker();
        EXPECT_EQ(CheckRows::docker(docker, false, c.lang), c.row);
        // A warning only: the forward button stays as Docker's running state leaves it.
        EXPECT_EQ(model->checksPass(), c.running);
        if (!c.running) {
            EXPECT_EQ(docker.kind, Checks::DockerState::Kind::notRunning);
            return;
        }
        ASSERT_TRUE(docker.isRunning());
        EXPECT_EQ(docker.info.cpus, facts.cpus);
        EXPECT_EQ(docker.info.memBytes, facts.memBytes);
        EXPECT_EQ(docker.info.serverVersion, facts.version);
        EXPECT_EQ(docker.info.composeVersion, std::nullopt);
        ASSERT_TRUE(docker.composeMinimum);
        EXPECT_EQ(docker.composeMinimum->text, composeMinimumText());
        EXPECT_EQ(docker.info.profile(), ResourceProfile::classify(facts.cpus, facts.memBytes));
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        check(c);
    }
}

TEST_F(RealDockerModel, WaitForDockerEndsWhenTheEngineStarts) {
    engine().stop();
    auto model = makeModel(TestSupport::builtPayloadDir());
    model->waitForDocker(QStringLiteral("Waiting for Docker…"), std::chrono::minutes(3));
    // The wait has seen Docker stopped before the engine starts.
    ASSERT_TRUE(TestSupport::waitUntil(
        [&] { return model->docker() && model->docker()->kind == Checks::DockerState::Kind::notRunning; }, 60000));
    EXPECT_EQ(model->dockerBusy(), std::optional<QString>(QStringLiteral("Waiting for Docker…")));

    ASSERT_TRUE(engine().start()) << engine().log().toStdString();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !model->dockerBusy(); }, 60000));
    ASSERT_TRUE(model->docker() && model->docker()->isRunning());
    EXPECT_EQ(model->docker()->info.serverVersion, factsOf(engine()).version);
}

TEST_F(RealDockerModel, EngineStoppedDuringARunFailsItWithTheScriptsMessage) {
    // Reads the engine's version, then keeps asking until the engine stops answering (at most a minute or so).
    const QByteArray watching = "echo '==> [1/2] Checking Docker'\n"
                                "docker info --format '{{.ServerVersion}}' || exit 7\n"
                                "echo '==> [2/2] Watching Docker'\n"
                                "n=0\n"
                                "while out=$(docker info --format '{{.ServerVersion}}' 2>&1); do\n"
                                "    n=$((n + 1)); [ \"$n\" -lt 600 ] || exit 8\n"
                                "    sleep 0.1\n"
                                "done\n"
                                "printf '%s\\n' \"$out\"\n"
                                "echo 'ERROR: Docker stopped answering.'\n"
                                "echo 'Fix: Start Docker Desktop, then try again.'\n"
                                "echo 'Code: OV-1.4.2-L10'\n"
                                "exit 1\n";
    const QString payload = ModelTest::makePayload(path("payload"), watching);
    auto model = summaryModel(payload, path("watched"));
    model->next();
    ASSERT_TRUE(TestSupport::waitUntil(
        [&] { return model->lines().contains(QStringLiteral("==> [2/2] Watching Docker")); }, 60000))
        << model->lines().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(model->lines().contains(factsOf(engine()).version));

    engine().stop();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return finished(*model); }, 90000))
        << model->lines().join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(model->outcome());
    const Failure expected = {QStringLiteral("Docker stopped answering."),
                              QStringLiteral("Start Docker Desktop, then try again."), QStringLiteral("OV-1.4.2-L10")};
    EXPECT_EQ(model->outcome()->failure, expected);
    EXPECT_EQ(model->stepTitle(), QStringLiteral("Watching Docker"));
    ASSERT_TRUE(model->report());
    EXPECT_EQ(model->report()->code, expected.code);
    EXPECT_EQ(model->report()->message, expected.message + QStringLiteral("\nFix: ") + expected.fix);
    EXPECT_TRUE(model->report()->logTail.contains(QStringLiteral("ERROR: Docker stopped answering.")));
    ASSERT_TRUE(model->reportFile());
    EXPECT_EQ(TestSupport::readFile(*model->reportFile()), Report::json(*model->report(), QString()).toUtf8());
}

TEST_F(RealDockerModel, PayloadScriptStopsAtTheMissingComposeAndTheReportCarriesIt) {
    auto model = summaryModel(TestSupport::builtPayloadDir(), path("orvantic"));
    model->next();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return finished(*model); }, 120000))
        << model->lines().join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(model->outcome());
    EXPECT_EQ(model->outcome()->failure, composeMissing);
    EXPECT_EQ(model->stepTitle(), QStringLiteral("Checking Docker"));
    ASSERT_TRUE(model->report());
    EXPECT_EQ(model->report()->message, composeMissing.message + QStringLiteral("\nFix: ") + composeMissing.fix);
    EXPECT_EQ(model->report()->code, composeMissing.code);
    EXPECT_EQ(model->report()->step, QStringLiteral("Checking Docker"));
    EXPECT_TRUE(model->report()->logTail.contains(QStringLiteral("ERROR: ") + composeMissing.message));
    ASSERT_TRUE(model->reportFile());
    EXPECT_EQ(TestSupport::readFile(*model->reportFile()), Report::json(*model->report(), QString()).toUtf8());
}
