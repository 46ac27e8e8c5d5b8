// WizardModel: the install run, its lines and end, the finish page's actions and the failure report.
#include "Background.h"
#include "Config/HomePath.h"
#include "Desktop.h"
#include "Engine/ScriptRunner.h"
#include "Environment/DockerLocator.h"
#include "Installation/InstallInfo.h"
#include "Installation/LastInstall.h"
#include "LineStream.h"
#include "Platform/Platform.h"
#include "Util/Diagnostics.h"
#include "Util/Paths.h"
#include "WizardModel.h"

#include <QDateTime>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

void WizardModel::start() {
    if (running_)
        return;
    if (!payload_) {
        setOutcome(
            Engine::Outcome::failed(Failure{lang_.t(QStringLiteral("Uygulamanın içinde kurulum dosyaları yok."),
                                                    QStringLiteral("The installation files are missing from the app.")),
                                            lang_.t(QStringLiteral("Orvantic.dmg dosyasını yeniden indirin."),
                                                    QStringLiteral("Download Orvantic.dmg again.")),
                                            QString()}));
        setPage(Page::finish);
        return;
    }
    // A password typed without an e-mail address creates no account and is not passed on.
    if (config_.adminEmail.isEmpty())
        editConfig([](InstallConfig& c) { c.adminPassword.clear(); });

    clearRun();

    setRunning(true);
    startClock();
    setPage(Page::progress);

    engine_ = std::make_shared<Engine>(config_, *payload_, ScriptRunner::defaultLogDir(), timing_);
    const QString log = engine_->runner().logURL();
    setLogURL(log.isEmpty() ? std::nullopt : std::optional<QString>(log));
    stopRequested_ = false;

    // The engine copies the payload before it launches bash, which can take long on a slow disk: that happens on a
    // worker, with the progress page already showing. The engine's callbacks never touch the model: they hold the
    // run's queue, and what they post (every line, then the end) is applied later on this thread, in order, and only
    // while the model exists.
    Background::run(
        *pool_, *this,
        [engine = engine_, queue = lineStream_, model = this] {
            engine->start([queue](const QString& line) { queue->postLine(line); },
                          [queue, model](const Engine::Outcome& outcome) {
                              queue->post([model, outcome] { model->done(outcome); });
                          });
        },
        [this] { engineStarted(); });
}

void WizardModel::engineStarted() {
    // A stop asked for while the payload was being copied reaches the script as soon as it runs.
    if (stopRequested_ && running_ && engine_)
        engine_->cancel();
}

void WizardModel::stopRun() {
    if (!running_ || !engine_)
        return;
    stopRequested_ = true;
    engine_->cancel();
}

bool WizardModel::requestClose() {
    if (!running_ || quitNow_)
        return true;
    if (quitWhenDone_)
        return false; // already stopping; the application quits when the run has ended
    const Desktop::Choice choice = desktop_.ask(
        Desktop::Style::warning,
        lang_.t(QStringLiteral("İşlem hâlâ sürüyor. Durdurulup çıkılsın mı?"),
                QStringLiteral("The run is still in progress. Stop it and quit?")),
        lang_.t(QStringLiteral("Durdurulursa kurulum yarım kalabilir; günlük dosyası saklanır. Sonra bu sihirbazla "
                               "onarabilirsiniz."),
                QStringLiteral("Stopping may leave the installation half done; the log file is kept. You can repair "
                               "it with this wizard later.")),
        lang_.t(QStringLiteral("Durdur ve çık"), QStringLiteral("Stop and quit")),
        lang_.t(QStringLiteral("Sürdür"), QStringLiteral("Keep running")));
    if (choice != Desktop::Choice::first || !running_)
        return !running_;
    quitWhenDone_ = true;
    stopRun();
    return false;
}

void WizardModel::quitRequested() {
    if (++quitRequests_ == 1) {
        if (!running_) {
            // A report being written is waited for; the application quits once it is done.
            quitWhenDone_ = busy_;
            if (!busy_)
                desktop_.quit();
            return;
        }
        quitWhenDone_ = true;
        stopRun();
        return;
    }
    quitNow_ = true;
    if (running_ && engine_)
        engine_->killNow();
    desktop_.quit();
}

void WizardModel::append(const QStringList& batch, qint64 total, const std::optional<LogParser::Step>& step) {
    linesTotal_ += total;
    if (batch.size() >= maxLines) {
        lines_ = batch.mid(batch.size() - maxLines);
    } else {
        lines_ += batch;
        if (lines_.size() > maxLines)
            lines_.remove(0, lines_.size() - maxLines);
    }
    Q_EMIT changed(Property::lines);
    if (step) {
        // A heading without a total leaves the count unknown, whatever the step before it said.
        setStepTitle(step->title);
        setStepCount(step->count);
    }
}

void WizardModel::startClock() {
    runClock_.start();
    setElapsedSeconds(0);
    tick();
}

void WizardModel::tick() {
    if (!runClock_.isValid())
        return;
    const qint64 ms = runClock_.elapsed();
    setElapsedSeconds(int(ms / 1000));
    // Just past the next whole second: a tick that came early only waits out the rest.
    secondTick_->start(int(1000 - ms % 1000) + 1);
}

void WizardModel::stopClock() {
    if (runClock_.isValid())
        setElapsedSeconds(int(runClock_.elapsed() / 1000));
    runClock_.invalidate();
    secondTick_->stop();
}

void WizardModel::done(const Engine::Outcome& outcome) {
    setRunning(false);
    stopClock();
    setLogCut(engine_ ? engine_->runner().logCut() : std::nullopt);
    setOutcome(outcome);
    if (!outcome.isSuccess()) {
        setShowDetails(true);
        makeReport(outcome);
    } else if (config_.action == Action::uninstall) {
        LastInstall::set(std::nullopt);
        if (!config_.keepData && engine_)
            lookAfterRemoval(engine_->config().dir);
    } else {
        LastInstall::set(config_.dir);
        readInstallation();
    }
    setPage(Page::finish);
    // With files still being read, the quit waits for them (the report must be written first).
    if (quitWhenDone_ && !busy_)
        desktop_.quit();
}

void WizardModel::lookAfterRemoval(const QString& dir) {
    // Whether the folder stayed (it held other files too) decides what the finish page says.
    setBusy(true);
    Background::run(
        *pool_, *this, [dir, fs = &fileSystem_] { return InstallFolder::inspect(dir, QString(), *fs); },
        [this](const InstallFolder::Inspection& found) {
            setFolder(found);
            endWork();
        });
}

void WizardModel::endWork() {
    setBusy(false);
    if (quitWhenDone_ && !running_)
        desktop_.quit();
}

void WizardModel::readInstallation() {
    setBusy(true);
    const bool wantCode = config_.action == Action::install && config_.adminEmail.isEmpty();
    struct Found {
        QString setupCode;
        std::optional<ExistingInstall> install;
        QString info;
    };
    Background::run(
        *pool_, *this,
        [dir = config_.dir, wantCode, fs = &fileSystem_] {
            return Found{wantCode ? ExistingInstall::readSetupCode(dir, *fs) : QString(),
                         ExistingInstall::detect(dir, *fs), InstallInfo::read(dir).value_or(QString())};
        },
        [this](const Found& found) {
            setSetupCode(found.setupCode);
            if (found.install)
                editConfig([port = found.install->port](InstallConfig& c) { c.port = port; });
            setInstallInfo(found.info);
            endWork();
        });
}

void WizardModel::makeReport(const Engine::Outcome& outcome) {
    if (outcome.isSuccess())
        return;
    setReportEmail(QString());
    setReportResult(std::nullopt);
    setReportSent(false);
    setBusy(true);

    // The end of the output is all a report can carry, and all the runner keeps (the log on disk has the rest).
    const QString output = engine_ ? engine_->runner().tail() : lines_.join(QLatin1Char('\n'));
    // Reading the setup code, cleaning the output and writing the file happen on a worker; the finish page shows
    // the report as busy meanwhile. The file is written even when the model is gone by then.
    struct Made {
        Report::Fields fields;
        std::optional<QString> file;
    };
    Background::run(
        *pool_, *this,
        [failure = outcome.failure, step = stepTitle_, output, version = version_, lang = lang_,
         password = config_.adminPassword, dir = config_.dir, logURL = logURL_, fs = &fileSystem_] {
            const QStringList known = {password, ExistingInstall::readSetupCode(dir, *fs)};
            Made made{Report::make(failure, step, output, version, lang, known), std::nullopt};
            const QString reportDir = logURL ? QFileInfo(*logURL).absolutePath() : ScriptRunner::defaultLogDir();
            try {
                made.file = Report::write(made.fields, reportDir, QDateTime::currentDateTime());
            } catch (const std::exception& error) {
                // No report file; the report can still be sent or mailed.
                qCWarning(lcReport, "cannot write the failure report into %s: %s", qUtf8Printable(reportDir),
                          error.what());
            }
            return made;
        },
        [this](const Made& made) {
            setReport(made.fields);
            setReportFile(made.file);
            endWork();
        });
}

void WizardModel::sendReport() {
    if (!report_ || reportSending_)
        return;
    setReportSending(true);
    const QString body = Report::json(*report_, reportEmail_);
    const Lang lang = lang_;
    const QString path = reportFile_ ? *reportFile_ : logURL_ ? *logURL_ : QString();
    const QUrl url = Report::endpoint(lang, Platform::processEnvironment());
    // The upload runs on this thread's event loop without blocking it; with the model as its context, an answer
    // that arrives after the model is gone is dropped.
    QPointer<WizardModel> self(this);
    Report::send(
        body, url, std::chrono::duration<double>(timing_.reportUpload).count(),
        [self, lang, path](const std::optional<QString>& id) {
            if (!self)
                return;
            self->setReportSending(false);
            self->setReportSent(id.has_value());
            self->setReportResult(Report::resultText(id, lang, path));
        },
        this);
}

void WizardModel::mailSupport() {
    const QString code = outcome_ && !outcome_->isSuccess() ? outcome_->failure.code : QString();
    QUrl url(QStringLiteral("mailto:") + supportEmail());
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("subject"), QStringLiteral("Orvantic macOS ") +
                                                      lang_.t(QStringLiteral("kurulum"), QStringLiteral("installer")) +
                                                      QLatin1Char(' ') + code);
    url.setQuery(query);
    if (url.isValid())
        desktop_.openUrl(url);
}

void WizardModel::chooseFolder() {
    const std::optional<QString> chosen = desktop_.chooseFolder(
        HomePath::expanded(Paths::parent(config_.dir)), lang_.t(QStringLiteral("Seç"), QStringLiteral("Choose")));
    if (chosen && !chosen->isEmpty())
        editConfig([&chosen](InstallConfig& c) { c.dir = *chosen; });
}

void WizardModel::copyInstallInfo() {
    desktop_.copyText(installInfo_);
}

void WizardModel::showInstallInfo() {
    desktop_.revealFile(InstallInfo::path(config_.dir));
}

void WizardModel::copyLog() {
    desktop_.copyText(lines_.join(QLatin1Char('\n')));
}

void WizardModel::openOrvantic() {
    desktop_.openUrl(QUrl(orvanticURL()));
}

void WizardModel::openDownloadPage() {
    desktop_.openUrl(DockerLocator::downloadPage());
}

void WizardModel::copySetupCode() {
    desktop_.copyText(setupCode_);
}

void WizardModel::openLink(const QUrl& url) {
    // A text from the payload decides only where a link points, never what kind of thing gets opened.
    static const QStringList schemes = {QStringLiteral("https"), QStringLiteral("http"), QStringLiteral("mailto")};
    if (url.isValid() && schemes.contains(url.scheme().toLower()))
        desktop_.openUrl(url);
}

bool WizardModel::canTryAgain() const {
    // An uninstall that failed is not repeated from here, and without the installation files no run can start.
    return page_ == Page::finish && outcome_ && !outcome_->isSuccess() && !running_ && !busy_ && payload_ &&
           config_.action != Action::uninstall;
}

void WizardModel::tryAgain() {
    // While the report is being sent its answer still belongs to this outcome.
    if (!canTryAgain() || reportSending_)
        return;
    if (existing_ || (engine_ && engine_->copyFailed())) {
        triedAgain(std::nullopt);
        return;
    }
    // A run that got as far as writing the installation's settings left an installation behind. The folder is
    // looked at on a worker; the finish page stays, busy, until the answer is in.
    setBusy(true);
    Background::run(
        *pool_, *this, [dir = config_.dir, fs = &fileSystem_] { return ExistingInstall::detect(dir, *fs); },
        [this](const std::optional<ExistingInstall>& left) {
            setBusy(false);
            triedAgain(left);
        });
}

// Forgets what the last run showed: its lines, its step, its outcome and its report.
void WizardModel::clearRun() {
    setLines({});
    linesTotal_ = 0;
    setStepTitle(QString());
    setStepCount(std::nullopt);
    runClock_.invalidate();
    secondTick_->stop();
    setElapsedSeconds(0);
    setOutcome(std::nullopt);
    setLogCut(std::nullopt);
    setReport(std::nullopt);
    setReportFile(std::nullopt);
    setFolder(std::nullopt);
}

void WizardModel::triedAgain(const std::optional<ExistingInstall>& left) {
    const Failure failure = outcome_->failure;
    const bool folderProblem = engine_ && engine_->copyFailed();

    engine_.reset();
    clearRun();
    setReportEmail(QString());
    setReportResult(std::nullopt);
    setReportSent(false);
    setShowDetails(false);
    setLogURL(std::nullopt);
    setProblems({});

    if (existing_) {
        setPage(Page::maintenance);
        return;
    }
    if (folderProblem) {
        setProblems({Problem{Problem::Field::dir, failure.message, failure.message}});
        setPage(Page::folder);
        return;
    }
    // The installation left behind is updated or repaired from now on, as the folder page would insist.
    if (left) {
        enterMaintenance(*left);
        return;
    }
    setPage(Page::settings);
}

void WizardModel::showReport() {
    if (reportFile_)
        desktop_.revealFile(*reportFile_);
}

void WizardModel::showLog() {
    if (logURL_)
        desktop_.revealFile(*logURL_);
}
