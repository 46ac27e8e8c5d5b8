#pragma once

#include "Config/InstallConfig.h"
#include "Config/PortProbe.h"
#include "Config/Validator.h"
#include "Engine/Engine.h"
#include "Engine/InstallFolder.h"
#include "Engine/LogParser.h"
#include "Environment/Checks.h"
#include "Installation/ExistingInstall.h"
#include "Platform/FileSystem.h"
#include "Platform/Platform.h"
#include "Report/ReportDelivery.h"
#include "Util/Timeouts.h"

#include <QElapsedTimer>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThreadPool>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class Desktop;
class LineStream;
class QTimer;

// The one model behind the wizard window: the configuration being edited, the page shown, the check results, the
// run's lines and outcome, the failure report, and the actions behind every button.
//
// Lives on the main thread and is read, written and called there only. Every published property has a getter, a
// setter that does nothing when the value is unchanged, and announces each change through the one signal
// changed(property); views re-read the model when it fires (the argument says which property changed, for views
// that care). Views only read it: whatever touches the disk, the network or the system is done here. One-shot
// background work (the checks, each check of the wait for Docker, the folder's installation, the ports' busy state,
// the start of a run, the failure report) runs on the model's pool and hands its result back through Background::run;
// the run's lines and its end come through a queue that keeps posting order and is applied in batches. Nothing is
// applied after the model is gone.
class WizardModel : public QObject {
    Q_OBJECT

public:
    enum class Page { welcome, maintenance, license, checks, folder, settings, admin, summary, progress, finish };
    Q_ENUM(Page)

    // The published properties, in declaration order.
    enum class Property {
        lang,
        page,
        config,
        confirm,
        accepted,
        existing,
        problems,
        checking,
        docker,
        freeDiskGB,
        dockerBusy,
        installInfo,
        lines,
        stepTitle,
        stepCount,
        running,
        elapsed,
        outcome,
        setupCode,
        logURL,
        logCut,
        showDetails,
        report,
        reportFile,
        reportEmail,
        reportSending,
        reportResult,
        reportSent,
        busy,
        folder,
        ports,
    };
    Q_ENUM(Property)

    // The wait for Docker, the time-outs of the checks, the run and the upload, and the pause before a look.
    using Timing = Timeouts;

    // True when something listens on the TCP port. Called on the model's workers, never on the main thread.
    using PortBusy = std::function<bool(int)>;

    // The most lines the progress page keeps.
    static constexpr qsizetype maxLines = 5000;

    // payload: the payload folder, or absent. desktop: the desktop seam, kept by reference (it must outlive the
    // model). fileSystem: where Homebrew and installations are looked for (kept by reference; read on workers too,
    // it must outlive the work the model started). portBusy: the port probe (copied; called on workers).
    WizardModel(std::optional<QString> payload, Lang lang, Desktop& desktop,
                const FileSystem& fileSystem = FileSystem::standard(), Timing timing = Timing(),
                PortBusy portBusy = PortProbe::isBusy, QObject* parent = nullptr);
    ~WizardModel() override;

    WizardModel(const WizardModel&) = delete;
    WizardModel& operator=(const WizardModel&) = delete;

    // ---- Published properties ----------------------------------------------------------------------------------
    Lang lang() const { return lang_; }
    // Also makes the product's language follow, until the user picked that one explicitly (uiLangTouched).
    void setLang(Lang lang);

    Page page() const { return page_; }
    void setPage(Page page) { update(page_, page, Property::page); }

    const InstallConfig& config() const { return config_; }
    void setConfig(const InstallConfig& config) { update(config_, config, Property::config); }
    // Applies an edit to a copy of the configuration and stores it (one notification, none when nothing changed).
    template <typename Edit> void editConfig(Edit&& edit) {
        InstallConfig copy = config_;
        edit(copy);
        setConfig(copy);
    }

    const QString& confirm() const { return confirm_; }
    void setConfirm(const QString& confirm) { update(confirm_, confirm, Property::confirm); }

    bool accepted() const { return accepted_; }
    void setAccepted(bool accepted) { update(accepted_, accepted, Property::accepted); }

    const std::optional<ExistingInstall>& existing() const { return existing_; }
    void setExisting(const std::optional<ExistingInstall>& existing) {
        update(existing_, existing, Property::existing);
    }

    const QList<Problem>& problems() const { return problems_; }
    void setProblems(const QList<Problem>& problems) { update(problems_, problems, Property::problems); }

    bool checking() const { return checking_; }
    void setChecking(bool checking) { update(checking_, checking, Property::checking); }

    const std::optional<Checks::DockerState>& docker() const { return docker_; }
    void setDocker(const std::optional<Checks::DockerState>& docker) { update(docker_, docker, Property::docker); }

    std::optional<double> freeDiskGB() const { return freeDiskGB_; }
    void setFreeDiskGB(std::optional<double> freeDiskGB) { update(freeDiskGB_, freeDiskGB, Property::freeDiskGB); }

    // The message the checks page shows while Docker is being installed or started and waited for; absent otherwise.
    const std::optional<QString>& dockerBusy() const { return dockerBusy_; }
    void setDockerBusy(const std::optional<QString>& dockerBusy) {
        update(dockerBusy_, dockerBusy, Property::dockerBusy);
    }

    const QString& installInfo() const { return installInfo_; }
    void setInstallInfo(const QString& installInfo) { update(installInfo_, installInfo, Property::installInfo); }

    const QStringList& lines() const { return lines_; }
    void setLines(const QStringList& lines) { update(lines_, lines, Property::lines); }

    const QString& stepTitle() const { return stepTitle_; }
    void setStepTitle(const QString& stepTitle) { update(stepTitle_, stepTitle, Property::stepTitle); }

    // Where the current step stands in the run ("[k/n]" in its heading); absent when its heading gives no total, and
    // before the first step.
    const std::optional<LogParser::StepCount>& stepCount() const { return stepCount_; }
    void setStepCount(const std::optional<LogParser::StepCount>& stepCount) {
        update(stepCount_, stepCount, Property::stepCount);
    }

    bool running() const { return running_; }
    void setRunning(bool running) { update(running_, running, Property::running); }

    // Whole seconds since the run started: counted each second while it runs, kept when it has ended, 0 before.
    int elapsedSeconds() const { return elapsedSeconds_; }
    void setElapsedSeconds(int seconds) { update(elapsedSeconds_, seconds, Property::elapsed); }

    const std::optional<Engine::Outcome>& outcome() const { return outcome_; }
    void setOutcome(const std::optional<Engine::Outcome>& outcome) { update(outcome_, outcome, Property::outcome); }

    const QString& setupCode() const { return setupCode_; }
    void setSetupCode(const QString& setupCode) { update(setupCode_, setupCode, Property::setupCode); }

    const std::optional<QString>& logURL() const { return logURL_; }
    void setLogURL(const std::optional<QString>& logURL) { update(logURL_, logURL, Property::logURL); }

    // The run's log could not be written to the end: where it is cut and why (set when the run ends).
    const std::optional<ScriptRunner::LogCut>& logCut() const { return logCut_; }
    void setLogCut(const std::optional<ScriptRunner::LogCut>& logCut) { update(logCut_, logCut, Property::logCut); }

    bool showDetails() const { return showDetails_; }
    void setShowDetails(bool showDetails) { update(showDetails_, showDetails, Property::showDetails); }

    const std::optional<Report::Fields>& report() const { return report_; }
    void setReport(const std::optional<Report::Fields>& report) { update(report_, report, Property::report); }

    const std::optional<QString>& reportFile() const { return reportFile_; }
    void setReportFile(const std::optional<QString>& reportFile) {
        update(reportFile_, reportFile, Property::reportFile);
    }

    const QString& reportEmail() const { return reportEmail_; }
    void setReportEmail(const QString& reportEmail) { update(reportEmail_, reportEmail, Property::reportEmail); }

    bool reportSending() const { return reportSending_; }
    void setReportSending(bool reportSending) { update(reportSending_, reportSending, Property::reportSending); }

    const std::optional<QString>& reportResult() const { return reportResult_; }
    void setReportResult(const std::optional<QString>& reportResult) {
        update(reportResult_, reportResult, Property::reportResult);
    }

    bool reportSent() const { return reportSent_; }
    void setReportSent(bool reportSent) { update(reportSent_, reportSent, Property::reportSent); }

    // Work the flow waits for is under way on a worker (the folder's checks and existing installation, the ports'
    // probe of the settings page's forward button, the finished run's installation, the failure report); the forward
    // button and "Try again" wait for it.
    bool busy() const { return busy_; }
    void setBusy(bool busy) { update(busy_, busy, Property::busy); }

    // The installation folder as last looked at on a worker: on the folder page when it is shown and, a short pause
    // (timing().lookDelay) after the last change, when the folder changes (the installation in it, what stands in the
    // payload's way, the other files it holds), and after an uninstall that deleted the data (whether the folder
    // stayed). Absent until then, while a look at a changed folder is due, and while a run is going.
    const std::optional<InstallFolder::Inspection>& folder() const { return folder_; }
    void setFolder(const std::optional<InstallFolder::Inspection>& folder) {
        update(folder_, folder, Property::folder);
    }

    // Whether something listens on each of shownPorts(), as the port probe said on a worker: on the settings page
    // when it is shown and, a short pause (timing().lookDelay) after the last change, when one of them changes. A port
    // no longer shown is forgotten at once, and an answer about it that comes later is dropped; a shown port without
    // an answer is being looked at.
    const QMap<int, bool>& ports() const { return ports_; }
    void setPorts(const QMap<int, bool>& ports) { update(ports_, ports, Property::ports); }

    // ---- Unpublished state -------------------------------------------------------------------------------------
    // The user chose the product's own language (config.uiLang) explicitly; nothing in the model resets it.
    bool uiLangTouched() const { return uiLangTouched_; }
    // The settings page's language choice: sets config.uiLang and marks it as the user's own.
    void chooseProductLang(Lang lang);

    // The engine of the run (kept after its end for the report).
    const std::shared_ptr<Engine>& engine() const { return engine_; }
    const std::optional<QString>& payload() const { return payload_; }
    const QString& version() const { return version_; }
    const QString& license() const { return license_; }
    // Lines appended since the run started; lines() holds the newest maxLines of them. A log view can append
    // linesTotal() - (what it has seen) lines from the end of lines() instead of rebuilding itself.
    qint64 linesTotal() const { return linesTotal_; }
    const Timing& timing() const { return timing_; }
    // The running system as the checks judge it, read once when the model was made (both are answered at once by
    // the kernel or the system's own record, never by a disk or a network that may hang).
    const Platform::OSVersion& osVersion() const { return osVersion_; }
    bool appleSilicon() const { return appleSilicon_; }

    // ---- Derived values ----------------------------------------------------------------------------------------
    QList<Page> pages() const;
    int index() const;
    bool canGoBack() const;
    bool canGoNext() const;
    // The finish page of a failed install, update or repair offers to try again.
    bool canTryAgain() const;
    bool checksPass() const;
    // The ports the settings page shows with a dot: the web and runner ports, and Redad's while it is on.
    QList<int> shownPorts() const;
    // Whether something listens on the port, as ports() says; false for a number that is no port (nothing listens
    // there); absent while the port is being looked at.
    std::optional<bool> portBusy(int port) const;
    // Every shown port has its answer.
    bool portsKnown() const;
    QString nextLabel() const;
    QString title(Page page) const;
    // The text of the first problem about the field, in the current language.
    std::optional<QString> problem(Problem::Field field) const;
    QString orvanticURL() const;
    QString supportEmail() const;
    QString reportJSON() const;

    // ---- Actions: flow -----------------------------------------------------------------------------------------
    void next();
    void back();
    void enterMaintenance(const ExistingInstall& install);
    void leaveMaintenance();

    // ---- Actions: checks and Docker assistance -----------------------------------------------------------------
    void runChecks();
    void installDocker();
    void startDockerDesktop();
    // Shows text in dockerBusy and polls Docker until it runs or the time is up.
    void waitForDocker(const QString& text, std::chrono::milliseconds limit);

    // ---- Actions: run, finish, reports -------------------------------------------------------------------------
    void start();
    void chooseFolder();
    void copyInstallInfo();
    void showInstallInfo();
    void copyLog();
    void showLog();
    // Reveals the saved failure report (reportFile); nothing without one.
    void showReport();
    // After a failed install, update or repair: back to where the choices are made, every choice kept, the run's
    // outcome, log and report cleared. An install goes back to the settings page (the folder page, showing why,
    // when the files could not be copied into the folder), or into maintenance when the failed run left an
    // installation in the folder; an update or a repair goes back to the maintenance page. The run starts anew
    // from the summary.
    void tryAgain();
    void sendReport();
    void mailSupport();
    // Opens the installed product's address (orvanticURL) in the browser.
    void openOrvantic();
    // Opens Docker Desktop's download page in the browser.
    void openDownloadPage();
    // Puts exactly the setup code on the clipboard.
    void copySetupCode();
    // Opens a link the user clicked in a text we show (the licence): web and mail addresses only.
    void openLink(const QUrl& url);

    // ---- Quitting ------------------------------------------------------------------------------------------------
    // The window is being closed: true when it may close now. While a run is in progress the user is asked whether
    // to stop it; on yes the script is interrupted as a cancel does, and the application quits once the run has
    // ended (its log closed, its report written); on no nothing changes. Either way the window stays for now.
    bool requestClose();
    // Interrupts the run in progress (also one whose script has not started yet); its end arrives as a failure.
    void stopRun();
    // The user asked to quit and the run is being stopped.
    bool quitting() const { return quitWhenDone_; }
    // A request to quit from outside the window (SIGTERM, SIGINT, SIGHUP). The first does what "Stop and quit" does,
    // without asking: a run in progress is interrupted and the application quits once it has ended (its log closed,
    // its report written); with no run it quits at once. A later one ends the script at once and quits without
    // waiting for the run's end.
    void quitRequested();

Q_SIGNALS:
    // Emitted after every change of a published property.
    void changed(WizardModel::Property property);

private:
    // Set, compare, announce: stores the value and emits changed(property) only when it differs.
    template <typename T> void update(T& field, const T& value, Property property) {
        if (field == value)
            return;
        field = value;
        Q_EMIT changed(property);
    }

    void append(const QStringList& batch, qint64 total, const std::optional<LogParser::Step>& step);
    // The run's clock: elapsedSeconds follows it, a tick at each whole second while the run goes.
    void startClock();
    void tick();
    void stopClock();
    void advance();
    // The folder page's forward button: the folder's rules are applied and what it holds is looked at on a worker.
    void checkFolder();
    // The folder passed its rules: an installation in it or an obstacle keeps the page, otherwise the flow goes on.
    void folderChecked(const QString& dir, const InstallFolder::Inspection& found);
    // Looks at the folder on a worker for the folder page (one look at a time; a change meanwhile is looked at next,
    // and an answer about a folder typed over is dropped).
    void lookAtFolder();
    // The page or the configuration changed: what the folder or settings page shows is looked at again when due.
    void pageShown();
    void configEdited();
    // Probes shownPorts() on a worker for the settings page (one look at a time, as lookAtFolder).
    void lookAtPorts();
    // Keeps the answers about ports still shown; the others are dropped.
    void keepShownPorts(const QMap<int, bool>& answers);
    // The settings page's forward button: the ports are probed and the page's rules applied on a worker.
    void checkPorts();
    void done(const Engine::Outcome& outcome);
    void readInstallation();
    void lookAfterRemoval(const QString& dir);
    void makeReport(const Engine::Outcome& outcome);
    void triedAgain(const std::optional<ExistingInstall>& left);
    void clearRun();
    // Background file work has ended: busy is cleared and a pending quit goes ahead.
    void endWork();
    // Shows text in dockerBusy, runs first (when given) and checks Docker on a worker, and goes on as below.
    void pollDocker(const QString& text, std::chrono::milliseconds limit, std::optional<Platform::Command> first);
    // A check of the wait for Docker answered: at the deadline or with Docker running the wait ends with that
    // state; otherwise the state is shown when show is set, and the next check follows a poll interval later.
    void dockerChecked(const Checks::DockerState& state, std::chrono::steady_clock::time_point deadline, bool show);
    void engineStarted();

    Desktop& desktop_;
    const FileSystem& fileSystem_;
    Timing timing_;
    PortBusy portBusy_;
    Platform::OSVersion osVersion_;
    bool appleSilicon_ = false;

    Lang lang_;
    Page page_ = Page::welcome;
    InstallConfig config_;
    QString confirm_;
    bool accepted_ = false;
    std::optional<ExistingInstall> existing_;
    QList<Problem> problems_;
    bool checking_ = false;
    std::optional<Checks::DockerState> docker_;
    std::optional<double> freeDiskGB_;
    std::optional<QString> dockerBusy_;
    QString installInfo_;
    QStringList lines_;
    QString stepTitle_;
    std::optional<LogParser::StepCount> stepCount_;
    bool running_ = false;
    int elapsedSeconds_ = 0;
    std::optional<Engine::Outcome> outcome_;
    QString setupCode_;
    std::optional<QString> logURL_;
    std::optional<ScriptRunner::LogCut> logCut_;
    bool showDetails_ = false;
    std::optional<Report::Fields> report_;
    std::optional<QString> reportFile_;
    QString reportEmail_;
    bool reportSending_ = false;
    std::optional<QString> reportResult_;
    bool reportSent_ = false;
    bool busy_ = false;
    std::optional<InstallFolder::Inspection> folder_;
    QMap<int, bool> ports_;

    QString folderDir_; // the folder folder_ was seen in
    bool folderLooking_ = false;
    bool portsLooking_ = false;
    // Single-shot: the pause after a change before the folder or the ports are looked at.
    QTimer* folderDelay_;
    QTimer* portsDelay_;
    // Single-shot, to the run's next whole second.
    QTimer* secondTick_;
    QElapsedTimer runClock_;
    bool uiLangTouched_ = false;
    std::shared_ptr<Engine> engine_;
    std::optional<QString> payload_;
    QString version_;
    QString license_;
    qint64 linesTotal_ = 0;

    bool stopRequested_ = false;
    bool quitWhenDone_ = false;
    int quitRequests_ = 0;
    bool quitNow_ = false;

    // The run's line stream: its lines and its end, in order.
    std::shared_ptr<LineStream> lineStream_;
    // One-shot work (Background::run). The work never uses the model, only what it shares with it (the engine, the
    // run's queue), and its answer is dropped with the model; the model waits for the work when it goes, ending the
    // short commands it runs (Shell::interruptRunning), so a hung docker command cannot hold up quitting.
    QThreadPool* pool_;
};
