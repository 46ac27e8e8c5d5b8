// WizardModel: the environment checks, the disk measurement and the help with installing and starting Docker.
#include "Background.h"
#include "Config/HomePath.h"
#include "Desktop.h"
#include "Environment/DockerLocator.h"
#include "Environment/DockerSetup.h"
#include "Platform/Platform.h"
#include "Process/Shell.h"
#include "WizardModel.h"

#include <QTimer>

void WizardModel::runChecks() {
    if (checking_)
        return;
    setChecking(true);
    struct Found {
        Checks::DockerState docker;
        std::optional<double> freeDiskGB;
    };
    Background::run(
        *pool_, *this,
        [dir = HomePath::expanded(config_.dir), payload = payload_, limits = timing_] {
            return Found{Checks::docker(payload, limits), Checks::freeGB(dir)};
        },
        [this](const Found& found) {
            setDocker(found.docker);
            setFreeDiskGB(found.freeDiskGB);
            setChecking(false);
        });
}

void WizardModel::waitForDocker(const QString& text, std::chrono::milliseconds limit) {
    pollDocker(text, limit, std::nullopt);
}

void WizardModel::pollDocker(const QString& text, std::chrono::milliseconds limit,
                             std::optional<Platform::Command> first) {
    setDockerBusy(text);
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // The command that starts Docker runs on the worker too, before the first check, so a slow start never holds
    // up the window.
    Background::run(
        *pool_, *this,
        [first = std::move(first), payload = payload_, limits = timing_] {
            if (first)
                Shell::run(first->program, first->arguments, std::nullopt, limits.startDockerDesktop,
                           limits.terminateGrace);
            return Checks::docker(payload, limits);
        },
        [this, deadline](const Checks::DockerState& state) { dockerChecked(state, deadline, false); });
}

void WizardModel::dockerChecked(const Checks::DockerState& state, std::chrono::steady_clock::time_point deadline,
                                bool show) {
    if (state.isRunning() || std::chrono::steady_clock::now() >= deadline) {
        setDocker(state);
        setDockerBusy(std::nullopt);
        return;
    }
    // Shown only while a wait's text is: once another wait has ended and taken it away, this one shows its end only.
    if (show && dockerBusy_)
        setDocker(state);
    // The next check starts a poll interval after this one answered. Between checks no thread waits: the timer goes
    // with the model, so a wait in progress never holds up closing the window.
    QTimer::singleShot(timing_.dockerPoll, Qt::PreciseTimer, this, [this, deadline] {
        Background::run(
            *pool_, *this, [payload = payload_, limits = timing_] { return Checks::docker(payload, limits); },
            [this, deadline](const Checks::DockerState& state) { dockerChecked(state, deadline, true); });
    });
}

void WizardModel::startDockerDesktop() {
    const auto minutes = std::chrono::duration_cast<std::chrono::minutes>(timing_.dockerStartWait).count();
    pollDocker(lang_
                   .t(QStringLiteral("Docker Desktop başlatılıyor; en fazla %1 dakika bekleniyor. İlk açılışta "
                                     "sözleşmeyi kabul etmeniz gerekebilir…"),
                      QStringLiteral("Starting Docker Desktop; waiting up to %1 minutes. On its first start you may "
                                     "need to accept its agreement…"))
                   .arg(minutes),
               timing_.dockerStartWait, Platform::startDockerDesktopCommand());
}

void WizardModel::installDocker() {
    const std::optional<QString> brew = DockerLocator::brew(fileSystem_);
    const QString message = lang_.t(QStringLiteral("Docker kurulu değil. Sizin için kurmama izin verir misiniz?"),
                                    QStringLiteral("Docker is not installed. May I install it for you?"));
    const QString note = QStringLiteral("\n\n") + DockerSetup::licenseNote(lang_);
    const QString cancel = lang_.t(QStringLiteral("Vazgeç"), QStringLiteral("Cancel"));

    if (!brew) {
        const QString informative =
            lang_.t(QStringLiteral("Bu Mac'te Homebrew yok; Docker Desktop'ın indirme sayfasını açarım. İndirip "
                                   "kurun, açın, sonra Yeniden dene'ye basın."),
                    QStringLiteral("This Mac has no Homebrew; I will open Docker Desktop's download page. Download and "
                                   "install it, start it, then press Retry.")) +
            note;
        const QString open = lang_.t(QStringLiteral("İndirme sayfasını aç"), QStringLiteral("Open the download page"));
        if (desktop_.ask(Desktop::Style::informational, message, informative, open, cancel) == Desktop::Choice::first)
            desktop_.openUrl(DockerLocator::downloadPage());
        return;
    }

    const QString& b = *brew;
    const QString informative =
        lang_.t(QStringLiteral("Terminal'de ") + b +
                    QStringLiteral(" install --cask docker çalışır; Mac şifrenizi isteyebilir. Bitince Docker Desktop "
                                   "açılır ve sihirbaz onu bekler."),
                QStringLiteral("Terminal runs ") + b +
                    QStringLiteral(" install --cask docker; it may ask for your Mac password. Then Docker Desktop "
                                   "opens and the wizard waits for it.")) +
        note;
    const QString install = lang_.t(QStringLiteral("Evet, kur"), QStringLiteral("Yes, install"));
    if (desktop_.ask(Desktop::Style::informational, message, informative, install, cancel) != Desktop::Choice::first)
        return;

    // Without the command file, or without a terminal to run it in, the download page is the way left.
    const DockerSetup::Written written = DockerSetup::writeCommandFile(DockerSetup::commandFile(b, lang_));
    if (!written.ok() || !desktop_.runCommandFile(written.path)) {
        desktop_.openUrl(DockerLocator::downloadPage());
        return;
    }
    waitForDocker(lang_.t(QStringLiteral("Docker Desktop kuruluyor (Terminal penceresine bakın)…"),
                          QStringLiteral("Installing Docker Desktop (see the Terminal window)…")),
                  timing_.dockerInstallWait);
}
