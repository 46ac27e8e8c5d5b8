// WizardModel: construction, the published properties, the page flow and the forward/back rules.
#include "WizardModel.h"

#include "Background.h"
#include "Config/HomePath.h"
#include "Config/Product.h"
#include "Desktop.h"
#include "Installation/LastInstall.h"
#include "LineStream.h"
#include "Platform/Platform.h"
#include "Process/Shell.h"
#include "Util/Paths.h"

#include <QFile>
#include <QTimer>

namespace {

// How often the model's end looks again whether its work has ended, ending the short commands that run meanwhile.
constexpr int interruptLook = 20; // ms

// Port problems never come from these pages, so their validation needs no port probe.
bool noPortIsBusy(int) {
    return false;
}

// The settings and admin pages judge no folder: their rules are applied with a file system in which nothing exists,
// so they never touch the disk (the folder's problems they would find are not theirs to show).
class NothingOnDisk : public FileSystem {
public:
    bool exists(const QString&) const override { return false; }
    bool isExecutableFile(const QString&) const override { return false; }
    std::optional<QByteArray> read(const QString&) const override { return std::nullopt; }
    std::optional<QString> realPath(const QString&) const override { return std::nullopt; }
    std::optional<Status> status(const QString&) const override { return std::nullopt; }
    QString home() const override { return {}; }
};

const FileSystem& nothingOnDisk() {
    static const NothingOnDisk fs;
    return fs;
}

const QList<Problem::Field>& settingsFields() {
    static const QList<Problem::Field> fields = {Problem::Field::port, Problem::Field::grpcPort,
                                                 Problem::Field::towerPort, Problem::Field::runners};
    return fields;
}

// What the settings page's rules judge.
QList<int> settingsValues(const InstallConfig& c) {
    return {c.port, c.grpcPort, c.tower ? 1 : 0, c.towerPort, c.runners};
}

bool isPort(int port) {
    return port >= 1 && port <= 65535;
}

QList<Problem> filtered(const QList<Problem>& all, const QList<Problem::Field>& keep) {
    QList<Problem> out;
    for (const Problem& p : all)
        if (keep.contains(p.field))
            out.append(p);
    return out;
}

QString readLicense(const std::optional<QString>& payload) {
    if (!payload)
        return {};
    QFile file(Paths::join(*payload, QStringLiteral("LICENSE.md")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

} // namespace

WizardModel::WizardModel(std::optional<QString> payload, Lang lang, Desktop& desktop, const FileSystem& fileSystem,
                         Timing timing, PortBusy portBusy, QObject* parent)
    : QObject(parent), desktop_(desktop), fileSystem_(fileSystem), timing_(timing), portBusy_(std::move(portBusy)),
      osVersion_(Platform::osVersion()), appleSilicon_(Platform::appleSilicon()), lang_(lang),
      config_(InstallConfig::defaultDir(Platform::homeDir()), lang), folderDelay_(new QTimer(this)),
      portsDelay_(new QTimer(this)), secondTick_(new QTimer(this)),
      lineStream_(std::make_shared<LineStream>(
          this, maxLines,
          [this](const QStringList& lines, qint64 count, const std::optional<LogParser::Step>& step) {
              append(lines, count, step);
          })),
      pool_(new QThreadPool) {
    // A docker command that hangs holds its thread until its own time-out; other work must never queue behind it.
    pool_->setMaxThreadCount(8);

    payload_ = std::move(payload);
    version_ = Engine::bundledVersion(payload_);
    license_ = readLicense(payload_);

    if (const std::optional<ExistingInstall> last = LastInstall::find(Platform::homeDir()))
        enterMaintenance(*last);

    // The folder and settings pages show what the folder holds and which ports are taken: looked at when the page is
    // shown, and again once the user has stopped typing for a moment.
    for (QTimer* delay : {folderDelay_, portsDelay_}) {
        delay->setSingleShot(true);
        delay->setInterval(timing_.lookDelay);
    }
    secondTick_->setSingleShot(true);
    secondTick_->setTimerType(Qt::PreciseTimer);
    connect(secondTick_, &QTimer::timeout, this, &WizardModel::tick);
    connect(folderDelay_, &QTimer::timeout, this, &WizardModel::lookAtFolder);
    connect(portsDelay_, &QTimer::timeout, this, &WizardModel::lookAtPorts);
    connect(this, &WizardModel::changed, this, [this](Property property) {
        if (property == Property::page)
            pageShown();
        else if (property == Property::config)
            configEdited();
    });
}

WizardModel::~WizardModel() {
    // Close the run's queue first: the runner's threads post nothing more, and nothing they posted is applied. The
    // one-shot work's answers are dropped with this object (Background::run); the wait for Docker's next check is a
    // timer that goes with it. Work not begun is dropped; the work under way is waited for, and the short commands it
    // runs (a docker check that hangs, a copy) are ended rather than waited out: each time the wait looks, the
    // commands running then are ended, so one that work starts after another was ended is ended too. (A command is
    // ended within its grace; work that touches only files ends when its files answer.) The run's engine goes after
    // this body, and its runner's threads with it.
    lineStream_->close();
    pool_->clear();
    do
        Shell::interruptRunning();
    while (!pool_->waitForDone(interruptLook));
    delete pool_;
}

// ---- Published properties ----------------------------------------------------------------------------------------

void WizardModel::setLang(Lang lang) {
    update(lang_, lang, Property::lang);
    if (!uiLangTouched_)
        editConfig([lang](InstallConfig& c) { c.uiLang = lang; });
}

void WizardModel::chooseProductLang(Lang lang) {
    uiLangTouched_ = true;
    editConfig([lang](InstallConfig& c) { c.uiLang = lang; });
}

// ---- Derived values ----------------------------------------------------------------------------------------------

QList<WizardModel::Page> WizardModel::pages() const {
    if (existing_)
        return {Page::maintenance, Page::checks, Page::summary, Page::progress, Page::finish};
    return {Page::welcome, Page::checks,  Page::license,  Page::folder, Page::settings,
            Page::admin,   Page::summary, Page::progress, Page::finish};
}

int WizardModel::index() const {
    const qsizetype i = pages().indexOf(page_);
    return i < 0 ? 0 : int(i);
}

bool WizardModel::canGoBack() const {
    return !busy_ && index() != 0 && page_ != Page::progress && page_ != Page::finish;
}

bool WizardModel::canGoNext() const {
    if (busy_)
        return false;
    switch (page_) {
    case Page::license:
        return accepted_;
    case Page::checks:
        return checksPass();
    case Page::progress:
        return false;
    default:
        return true;
    }
}

bool WizardModel::checksPass() const {
    return Checks::macOSSupported(osVersion_) && docker_ && docker_->isRunning();
}

QList<int> WizardModel::shownPorts() const {
    QList<int> shown = {config_.port, config_.grpcPort};
    if (config_.tower)
        shown.append(config_.towerPort);
    return shown;
}

std::optional<bool> WizardModel::portBusy(int port) const {
    if (!isPort(port))
        return false;
    const auto found = ports_.constFind(port);
    return found == ports_.cend() ? std::nullopt : std::optional<bool>(*found);
}

bool WizardModel::portsKnown() const {
    for (const int port : shownPorts())
        if (!portBusy(port))
            return false;
    return true;
}

QString WizardModel::nextLabel() const {
    switch (page_) {
    case Page::license:
        return lang_.t(QStringLiteral("Kabul ediyorum"), QStringLiteral("I agree"));
    case Page::summary:
        switch (config_.action) {
        case Action::install:
            return lang_.t(QStringLiteral("Kur"), QStringLiteral("Install"));
        case Action::update:
            return lang_.t(QStringLiteral("Güncelle"), QStringLiteral("Update"));
        case Action::repair:
            return lang_.t(QStringLiteral("Onar"), QStringLiteral("Repair"));
        case Action::uninstall:
            return lang_.t(QStringLiteral("Kaldır"), QStringLiteral("Uninstall"));
        }
        break;
    case Page::finish:
        return lang_.t(QStringLiteral("Kapat"), QStringLiteral("Close"));
    default:
        break;
    }
    return lang_.t(QStringLiteral("İleri"), QStringLiteral("Continue"));
}

QString WizardModel::title(Page page) const {
    switch (page) {
    case Page::welcome:
        return lang_.t(QStringLiteral("Hoş geldiniz"), QStringLiteral("Welcome"));
    case Page::maintenance:
        return lang_.t(QStringLiteral("Bakım"), QStringLiteral("Maintenance"));
    case Page::license:
        return lang_.t(QStringLiteral("Lisans"), QStringLiteral("Licence"));
    case Page::checks:
        return lang_.t(QStringLiteral("Ön kontroller"), QStringLiteral("Checks"));
    case Page::folder:
        return lang_.t(QStringLiteral("Klasör"), QStringLiteral("Folder"));
    case Page::settings:
        return lang_.t(QStringLiteral("Ayarlar"), QStringLiteral("Settings"));
    case Page::admin:
        return lang_.t(QStringLiteral("İlk yönetici"), QStringLiteral("First admin"));
    case Page::summary:
        return lang_.t(QStringLiteral("Kurulacaklar"), QStringLiteral("Summary"));
    case Page::progress:
        switch (config_.action) {
        case Action::install:
            return lang_.t(QStringLiteral("Kurulum"), QStringLiteral("Installing"));
        case Action::update:
            return lang_.t(QStringLiteral("Güncelleme"), QStringLiteral("Updating"));
        case Action::repair:
            return lang_.t(QStringLiteral("Onarım"), QStringLiteral("Repairing"));
        case Action::uninstall:
            return lang_.t(QStringLiteral("Kaldırma"), QStringLiteral("Removing"));
        }
        break;
    case Page::finish:
        if (outcome_ && !outcome_->isSuccess())
            return lang_.t(QStringLiteral("Sonuç"), QStringLiteral("Result"));
        return lang_.t(QStringLiteral("Bitti"), QStringLiteral("Finish"));
    }
    return {};
}

std::optional<QString> WizardModel::problem(Problem::Field field) const {
    for (const Problem& p : problems_)
        if (p.field == field)
            return p.text(lang_);
    return std::nullopt;
}

QString WizardModel::orvanticURL() const {
    return Product::address(config_.port);
}

QString WizardModel::supportEmail() const {
    return Report::supportEmail(lang_);
}

QString WizardModel::reportJSON() const {
    return report_ ? Report::json(*report_, reportEmail_) : QString();
}

// ---- Flow --------------------------------------------------------------------------------------------------------

void WizardModel::next() {
    // A press while files are being read does nothing; the answer decides where the flow goes.
    if (busy_)
        return;
    setProblems({});
    // The forward button's own rule: a stray press (a key, a late click) never skips the licence or the checks.
    if (!canGoNext())
        return;
    QList<Problem> found;
    switch (page_) {
    case Page::folder:
        editConfig([](InstallConfig& c) { c.dir = HomePath::expanded(c.dir); });
        checkFolder();
        return;
    case Page::maintenance:
        // The installation's folder is held to the same rules as a new one: an update, repair or uninstall in the
        // home folder or a system folder is refused too.
        found =
            filtered(Validator::problems(config_, std::nullopt, noPortIsBusy, {}, fileSystem_), {Problem::Field::dir});
        break;
    case Page::settings:
        checkPorts();
        return;
    case Page::admin:
        found = filtered(Validator::problems(config_, confirm_, noPortIsBusy, {}, nothingOnDisk()),
                         {Problem::Field::adminEmail, Problem::Field::adminPassword, Problem::Field::adminConfirm});
        break;
    case Page::summary:
        start();
        return;
    case Page::finish:
        desktop_.quit();
        return;
    case Page::welcome:
    case Page::checks:
    case Page::license:
    case Page::progress:
        break;
    }
    setProblems(found);
    if (found.isEmpty())
        advance();
}

void WizardModel::advance() {
    const QList<Page> flow = pages();
    const int i = index();
    if (i + 1 < flow.size())
        setPage(flow.at(i + 1));
}

void WizardModel::checkFolder() {
    // The folder can sit on a slow disk or a network volume that no longer answers: its rules are applied and what
    // it holds is looked at on a worker. The file system is kept by reference and outlives the model, as the
    // constructor asks.
    setBusy(true);
    const InstallConfig config = config_;
    struct Checked {
        QList<Problem> problems;
        InstallFolder::Inspection found;
    };
    Background::run(
        *pool_, *this,
        [config, payload = payload_.value_or(QString()), fs = &fileSystem_] {
            Checked checked;
            checked.problems =
                filtered(Validator::problems(config, std::nullopt, noPortIsBusy, {}, *fs), {Problem::Field::dir});
            if (checked.problems.isEmpty())
                checked.found = InstallFolder::inspect(config.dir, payload, *fs);
            return checked;
        },
        [this, dir = config.dir](const Checked& checked) {
            endWork();
            // Nothing can leave the page while busy; a folder edited meanwhile is checked on the next press.
            if (page_ != Page::folder || dir != config_.dir)
                return;
            if (!checked.problems.isEmpty()) {
                setProblems(checked.problems);
                return;
            }
            folderChecked(dir, checked.found);
        });
}

void WizardModel::folderChecked(const QString& dir, const InstallFolder::Inspection& found) {
    folderDir_ = dir;
    setFolder(found);
    if (found.install) {
        setProblems({Problem{
            Problem::Field::existing,
            QStringLiteral("Bu klasörde Orvantic ") + found.install->version +
                QStringLiteral(" zaten kurulu. Güncellemek, onarmak ya da kaldırmak için bakım sayfasına geçin."),
            QStringLiteral("Orvantic ") + found.install->version +
                QStringLiteral(" is already installed in this folder. Switch to maintenance to update, repair or "
                               "uninstall it.")}});
        return;
    }
    if (found.obstacle) {
        setProblems(
            {Problem{Problem::Field::dir, found.obstacle->text(dir, Lang::tr), found.obstacle->text(dir, Lang::en)}});
        return;
    }
    advance();
}

void WizardModel::pageShown() {
    if (page_ == Page::folder && !(folder_ && folderDir_ == HomePath::expanded(config_.dir))) {
        // What was seen in another folder is forgotten at once, so the page never shows it beside the new folder.
        setFolder(std::nullopt);
        folderDelay_->stop();
        lookAtFolder();
    }
    if (page_ == Page::settings) {
        // The ports are probed again on every visit: what listens on them may have changed meanwhile.
        keepShownPorts({});
        portsDelay_->stop();
        lookAtPorts();
    }
}

void WizardModel::configEdited() {
    if (page_ == Page::folder && !(folder_ && folderDir_ == HomePath::expanded(config_.dir))) {
        setFolder(std::nullopt);
        folderDelay_->start();
    }
    if (page_ == Page::settings) {
        keepShownPorts({});
        if (!portsKnown())
            portsDelay_->start();
    }
}

void WizardModel::lookAtFolder() {
    // One look at a time: the answer of the one under way looks again when the folder changed meanwhile.
    if (page_ != Page::folder || folderLooking_ || (folder_ && folderDir_ == HomePath::expanded(config_.dir)))
        return;
    folderLooking_ = true;
    const QString dir = HomePath::expanded(config_.dir);
    Background::run(
        *pool_, *this,
        [dir, payload = payload_.value_or(QString()), fs = &fileSystem_] {
            return InstallFolder::inspect(dir, payload, *fs);
        },
        [this, dir](const InstallFolder::Inspection& found) {
            folderLooking_ = false;
            if (page_ != Page::folder)
                return;
            if (dir != HomePath::expanded(config_.dir)) {
                // An answer about a folder typed over is dropped; the current one is looked at unless a look is due.
                if (!folderDelay_->isActive())
                    lookAtFolder();
                return;
            }
            folderDir_ = dir;
            setFolder(found);
        });
}

void WizardModel::keepShownPorts(const QMap<int, bool>& answers) {
    const QList<int> shown = shownPorts();
    QMap<int, bool> kept;
    for (auto it = ports_.cbegin(); it != ports_.cend(); ++it)
        if (shown.contains(it.key()))
            kept.insert(it.key(), it.value());
    for (auto it = answers.cbegin(); it != answers.cend(); ++it)
        if (shown.contains(it.key()))
            kept.insert(it.key(), it.value());
    setPorts(kept);
}

void WizardModel::lookAtPorts() {
    // One look at a time: the answer of the one under way looks again when a port changed meanwhile.
    if (page_ != Page::settings || portsLooking_)
        return;
    QList<int> asked;
    for (const int port : shownPorts())
        if (isPort(port) && !asked.contains(port))
            asked.append(port);
    if (asked.isEmpty())
        return;
    portsLooking_ = true;
    Background::run(
        *pool_, *this,
        [asked, probe = portBusy_] {
            QMap<int, bool> found;
            for (const int port : asked)
                found.insert(port, probe(port));
            return found;
        },
        [this](const QMap<int, bool>& found) {
            portsLooking_ = false;
            if (page_ != Page::settings)
                return;
            // An answer about a port typed over is dropped; one still missing is looked at unless a look is due.
            keepShownPorts(found);
            if (!portsKnown() && !portsDelay_->isActive())
                lookAtPorts();
        });
}

void WizardModel::checkPorts() {
    // The probe is a loopback connect with a time-limit of its own; it runs on a worker with the page's rules, and
    // its answers show in the dots too.
    setBusy(true);
    const InstallConfig config = config_;
    struct Checked {
        QList<Problem> problems;
        QMap<int, bool> found;
    };
    Background::run(
        *pool_, *this,
        [config, probe = portBusy_] {
            Checked checked;
            const auto busy = [&checked, &probe](int port) {
                const bool answer = probe(port);
                checked.found.insert(port, answer);
                return answer;
            };
            checked.problems =
                filtered(Validator::problems(config, std::nullopt, busy, {}, nothingOnDisk()), settingsFields());
            return checked;
        },
        [this, asked = settingsValues(config_)](const Checked& checked) {
            endWork();
            if (page_ != Page::settings)
                return;
            keepShownPorts(checked.found);
            // A setting edited meanwhile is checked on the next press.
            if (asked != settingsValues(config_))
                return;
            setProblems(checked.problems);
            if (checked.problems.isEmpty())
                advance();
        });
}

void WizardModel::back() {
    setProblems({});
    // There is no way back from the first page, nor from a run that started or ended.
    if (!canGoBack())
        return;
    const int i = index();
    setPage(pages().at(i - 1));
}

void WizardModel::enterMaintenance(const ExistingInstall& install) {
    setExisting(install);
    editConfig([&install](InstallConfig& c) {
        c.dir = install.dir;
        c.port = install.port;
        c.grpcPort = install.grpcPort;
        // An installation whose settings name no project reports the default; passing it on would be redundant.
        c.composeProject = install.composeProject == Product::defaultComposeProject()
                               ? std::nullopt
                               : std::optional<QString>(install.composeProject);
        c.action = Action::update;
    });
    setProblems({});
    setPage(Page::maintenance);
}

void WizardModel::leaveMaintenance() {
    setExisting(std::nullopt);
    setConfig(InstallConfig(InstallConfig::defaultDir(Platform::homeDir()), lang_));
    setPage(Page::welcome);
}
