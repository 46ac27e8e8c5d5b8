#include "ChecksPage.h"

#include "Bind.h"
#include "CheckRow.h"
#include "Spinner.h"
#include "Theme.h"

#include "Environment/Checks.h"
#include "Environment/ResourceProfile.h"
#include "Platform/Platform.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

using Kind = Checks::DockerState::Kind;
using State = CheckRow::State;

constexpr double gib = 1073741824.0;
constexpr double diskWarnBelowGB = 20.0;

CheckRow* checkRow(const char* name) {
    auto* row = new CheckRow;
    row->setObjectName(QString::fromLatin1(name));
    return row;
}

QPushButton* button(const char* name, bool prominent = false) {
    auto* b = new QPushButton;
    b->setObjectName(QString::fromLatin1(name));
    if (prominent)
        Theme::makeProminent(b);
    return b;
}

} // namespace

ChecksPage::ChecksPage(WizardModel& model, QWidget* parent)
    : PageView(model, parent), macOS_(checkRow("macOSRow")), processor_(checkRow("processorRow")),
      dockerRow_(checkRow("dockerRow")), resources_(checkRow("resourcesRow")), disk_(checkRow("diskRow")),
      busyLine_(new QWidget), busyText_(Theme::wrappingLabel(Theme::Text::callout)), buttons_(new QWidget),
      install_(button("installDocker", true)), downloadPage_(button("downloadPage")),
      start_(button("startDocker", true)), retry_(button("retry")) {
    auto* column = Theme::column(this, 14);
    for (CheckRow* row : {macOS_, processor_, dockerRow_, resources_, disk_})
        column->addWidget(row);

    busyLine_->setObjectName(QStringLiteral("busyLine"));
    busyText_->setObjectName(QStringLiteral("busyText"));
    auto* busy = new QHBoxLayout(busyLine_);
    busy->setContentsMargins(0, 0, 0, 0);
    busy->setSpacing(8);
    busy->addWidget(new Spinner, 0, Qt::AlignVCenter);
    busy->addWidget(busyText_, 1, Qt::AlignVCenter);
    column->addWidget(busyLine_);

    buttons_->setObjectName(QStringLiteral("dockerButtons"));
    auto* row = new QHBoxLayout(buttons_);
    row->setContentsMargins(0, 0, 0, 0);
    for (QPushButton* b : {install_, downloadPage_, start_, retry_})
        row->addWidget(b);
    row->addStretch(1);
    column->addWidget(buttons_);
    column->addStretch(1);

    connect(install_, &QPushButton::clicked, &m, &WizardModel::installDocker);
    connect(downloadPage_, &QPushButton::clicked, &m, &WizardModel::openDownloadPage);
    connect(start_, &QPushButton::clicked, &m, &WizardModel::startDockerDesktop);
    connect(retry_, &QPushButton::clicked, &m, &WizardModel::runChecks);
}

void ChecksPage::appeared() {
    if (!(m.docker() && m.checksPass()))
        m.runChecks();
}

void ChecksPage::sync() {
    syncMacOS();
    processor_->set(State::ok, t(QStringLiteral("İşlemci"), QStringLiteral("Processor")),
                    Checks::appleSilicon() ? QStringLiteral("Apple silicon") : QStringLiteral("Intel"));
    syncDockerRow();

    const auto& docker = m.docker();
    const bool running = docker && docker->isRunning();
    if (running)
        syncResources(docker->info);
    Bind::visible(resources_, running);

    if (const auto free = m.freeDiskGB())
        syncDisk(*free);
    Bind::visible(disk_, m.freeDiskGB().has_value());

    const auto& busy = m.dockerBusy();
    Bind::text(busyText_, busy.value_or(QString()));
    Bind::visible(busyLine_, busy.has_value());

    syncButtons();
}

void ChecksPage::syncMacOS() {
    // Asked every time: the running system's version, judged by its major number.
    const Platform::OSVersion version = Platform::osVersion();
    const bool supported = Checks::macOSSupported(version);
    macOS_->set(supported ? State::ok : State::fail, QStringLiteral("macOS ") + Checks::macOSVersionString(version),
                supported ? QString()
                          : t(QStringLiteral("macOS 14 (Sonoma) ya da yenisi gerekir."),
                              QStringLiteral("macOS 14 (Sonoma) or later is required.")));
}

void ChecksPage::syncDockerRow() {
    const QString title = QStringLiteral("Docker Desktop");
    const auto& docker = m.docker();
    if (!docker) {
        dockerRow_->set(State::busy, title, t(QStringLiteral("Denetleniyor…"), QStringLiteral("Checking…")));
        return;
    }
    switch (docker->kind) {
    case Kind::missing:
        dockerRow_->set(State::fail, title,
                        t(QStringLiteral("Kurulu değil. Aşağıdaki düğme kurabilir (önce sorar); ya da kendiniz kurup "
                                         "açın ve Yeniden dene'ye basın."),
                          QStringLiteral("Not installed. The button below can install it (it asks first); or install "
                                         "and start it yourself and press Retry.")));
        return;
    case Kind::notRunning:
        // The reason docker gave is not shown.
        dockerRow_->set(m.checking() ? State::busy : State::fail, title,
                        t(QStringLiteral("Kurulu ama çalışmıyor. Aşağıdaki düğme başlatıp hazır olmasını bekler; ya "
                                         "da kendiniz açın, balina simgesi durunca Yeniden dene'ye basın."),
                          QStringLiteral("Installed but not running. The button below starts it and waits until it "
                                         "is ready; or start it yourself and press Retry when the whale icon "
                                         "settles.")));
        return;
    case Kind::running: {
        const DockerInfo& info = docker->info;
        QString detail = QStringLiteral("Docker ") + info.serverVersion;
        if (info.composeVersion && !info.composeVersion->isEmpty())
            detail += QStringLiteral(", Compose ") + *info.composeVersion;
        dockerRow_->set(State::ok, title, detail);
        return;
    }
    }
}

void ChecksPage::syncResources(const DockerInfo& info) {
    const QString cpus = QString::number(info.cpus);
    // One decimal place with a full stop, whatever the locale.
    const QString memory = QString::number(double(info.memBytes) / gib, 'f', 1) + QStringLiteral(" GB");
    const QString title =
        t(QStringLiteral("Kaynaklar: ") + cpus + QStringLiteral(" CPU, ") + memory + QStringLiteral(" RAM"),
          QStringLiteral("Resources: ") + cpus + QStringLiteral(" CPUs, ") + memory + QStringLiteral(" RAM"));
    const auto profile = ResourceProfile::classify(info.cpus, info.memBytes);
    if (!profile) {
        resources_->set(State::warn, title,
                        t(QStringLiteral("En küçük profil (Deneme) için en az 2 CPU ve 4 GB gerekir: Docker Desktop → "
                                         "Settings → Resources."),
                          QStringLiteral("The smallest profile (Trial) needs at least 2 CPUs and 4 GB: Docker Desktop "
                                         "→ Settings → Resources.")));
        return;
    }
    resources_->set(
        State::ok, title,
        t(QStringLiteral("Profil: ") + profile->tr + QStringLiteral(" — ") + profile->loadTR + QStringLiteral("."),
          QStringLiteral("Profile: ") + profile->en + QStringLiteral(" — ") + profile->loadEN + QStringLiteral(".")));
}

void ChecksPage::syncDisk(double freeGB) {
    // The number is rounded to whole gigabytes; the warning compares the unrounded value.
    const bool low = freeGB < diskWarnBelowGB;
    const QString number = QString::number(freeGB, 'f', 0);
    QString detail = t(number + QStringLiteral(" GB boş"), number + QStringLiteral(" GB free"));
    if (low)
        detail += t(QStringLiteral(" — 20 GB'dan az; sonuçlar zamanla yer kaplar."),
                    QStringLiteral(" — under 20 GB; results take space over time."));
    disk_->set(low ? State::warn : State::ok, QStringLiteral("Disk"), detail);
}

void ChecksPage::syncButtons() {
    const auto& docker = m.docker();
    Bind::text(install_, t(QStringLiteral("Docker'ı benim için kur"), QStringLiteral("Install Docker for me")));
    Bind::text(downloadPage_, t(QStringLiteral("İndirme sayfasını aç"), QStringLiteral("Open the download page")));
    Bind::text(start_, t(QStringLiteral("Docker'ı başlat"), QStringLiteral("Start Docker")));
    Bind::text(retry_, t(QStringLiteral("Yeniden dene"), QStringLiteral("Retry")));

    const bool missing = docker && docker->kind == Kind::missing;
    Bind::visible(install_, missing);
    Bind::visible(downloadPage_, missing);
    Bind::visible(start_, docker && docker->kind == Kind::notRunning);
    Bind::visible(retry_, docker && !m.checksPass());
    // While Docker Desktop is being installed or started, every button of the row waits.
    Bind::enabled(buttons_, !m.dockerBusy());
    if (retry_->isEnabledTo(buttons_) == m.checking())
        retry_->setEnabled(!m.checking());
}
