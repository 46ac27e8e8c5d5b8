/*
 * Turns check results into rows of state, title and detail, worded in Turkish or English. The
 * functions work from their arguments and keep no state between calls, so the checks have to be
 * run first. Text that depends on the language goes through lang.t, Turkish first and English
 * second. The sentence about the needed Compose is built in one place and shared by the Docker row
 * and the separate problem text.
 */
#include "CheckRows.h"

#include "ResourceProfile.h"

namespace CheckRows {

namespace {
// The limit is also written out as "20 GB" in both sentences of disk(), so a new value has to be
// changed there too.
constexpr double diskWarnBelowGB = 20.0;
} // namespace

// The switch has no default, so a compiler that checks enum switches can point out a state added
// later; busy leaves it for the final return.
QString stateName(State state) {
    switch (state) {
    case State::ok:
        return QStringLiteral("ok");
    case State::warn:
        return QStringLiteral("warn");
    case State::fail:
        return QStringLiteral("fail");
    case State::busy:
        break;
    }
    return QStringLiteral("busy");
}

// The version goes into the title, so it is shown either way: 13.6.1 gives fail with "macOS
// 13.6.1", 14.0 gives ok with an empty detail. The 14 in the sentence is separate from the limit
// in Checks::macOSSupported; the two must change together.
Row macOS(const Platform::OSVersion& version, Lang lang) {
    const bool supported = Checks::macOSSupported(version);
    return {supported ? State::ok : State::fail, QStringLiteral("macOS ") + Checks::macOSVersionString(version),
            supported ? QString()
                      : lang.t(QStringLiteral("macOS 14 (Sonoma) ya da yenisi gerekir."),
                               QStringLiteral("macOS 14 (Sonoma) or later is required."))};
}

// Purely informative: either kind of processor gives ok.
Row processor(bool appleSilicon, Lang lang) {
    return {State::ok, lang.t(QStringLiteral("İşlemci"), QStringLiteral("Processor")),
            appleSilicon ? QStringLiteral("Apple silicon") : QStringLiteral("Intel")};
}

Row docker(const std::optional<Checks::DockerState>& docker, bool checking, Lang lang) {
    const QString title = QStringLiteral("Docker Desktop");
    // Has to come before the switch, which reads through the optional.
    if (!docker)
        return {State::busy, title, lang.t(QStringLiteral("Denetleniyor…"), QStringLiteral("Checking…"))};
    switch (docker->kind) {
    // Unlike notRunning, this stays fail while a new check is under way.
    case Checks::DockerState::Kind::missing:
        return {State::fail, title,
                lang.t(QStringLiteral("Kurulu değil. Aşağıdaki düğme kurabilir (önce sorar); ya da kendiniz kurup "
                                      "açın ve Yeniden dene'ye basın."),
                       QStringLiteral("Not installed. The button below can install it (it asks first); or install "
                                      "and start it yourself and press Retry."))};
    // During a new check only the state changes; the text of the last result stays in place.
    case Checks::DockerState::Kind::notRunning:
        // The reason docker gave is not shown.
        return {checking ? State::busy : State::fail, title,
                lang.t(QStringLiteral("Kurulu ama çalışmıyor. Aşağıdaki düğme başlatıp hazır olmasını bekler; ya "
                                      "da kendiniz açın, balina simgesi durunca Yeniden dene'ye basın."),
                       QStringLiteral("Installed but not running. The button below starts it and waits until it "
                                      "is ready; or start it yourself and press Retry when the whale icon "
                                      "settles."))};
    case Checks::DockerState::Kind::running:
        break;
    }
    // Only a running Docker gets this far. Server 27.1.1 with Compose 2.29.1 gives "Docker 27.1.1,
    // Compose 2.29.1".
    const DockerInfo& info = docker->info;
    QString detail = QStringLiteral("Docker ") + info.serverVersion;
    // The version can be present yet empty, because Checks::docker stores whatever a successful
    // command printed, trimmed; the Compose part is then left out.
    if (info.composeVersion && !info.composeVersion->isEmpty())
        detail += QStringLiteral(", Compose ") + *info.composeVersion;
    // Only a warning: the script's own check stays the final word, and the page lets the run go on.
    if (docker->compose() != Requirements::Compose::ok)
        return {State::warn, title, detail + QStringLiteral(". ") + composeNeeded(docker->composeMinimum, lang)};
    return {State::ok, title, detail};
}

// Does not look at docker.kind itself, so the caller must pass a Docker that is running.
Row compose(const Checks::DockerState& docker, Lang lang) {
    const QString title = QStringLiteral("Docker Compose");
    switch (docker.compose()) {
    case Requirements::Compose::missing:
        return {State::fail, title, lang.t(QStringLiteral("bulunamadı"), QStringLiteral("not found"))};
    // Reading the version unchecked relies on tooOld being answered only when there is a version
    // to compare.
    case Requirements::Compose::tooOld:
        return {State::fail, title, *docker.info.composeVersion};
    case Requirements::Compose::ok:
        break;
    }
    return {State::ok, title, docker.info.composeVersion.value_or(QString())};
}

QString composeNeeded(const std::optional<Requirements::Minimum>& minimum, Lang lang) {
    // Both language versions below are built before lang.t picks one, and both read the minimum,
    // so its absence must be handled first.
    if (!minimum)
        return lang.t(QStringLiteral("Docker Compose gerekir; Docker Desktop'u güncelleyin."),
                      QStringLiteral("Docker Compose is needed; update Docker Desktop."));
    return lang.t(QStringLiteral("Docker Compose ") + minimum->text +
                      QStringLiteral(" ya da yenisi gerekir; Docker Desktop'u güncelleyin."),
                  QStringLiteral("Docker Compose ") + minimum->text +
                      QStringLiteral(" or later is needed; update Docker Desktop."));
}

// Each way out is either an empty string, meaning nothing to report, or two sentences joined by a
// space: what was found, then what is needed.
QString composeProblem(const Checks::DockerState& docker, Lang lang) {
    if (!docker.isRunning())
        return QString();
    QString found;
    switch (docker.compose()) {
    case Requirements::Compose::ok:
        return QString();
    case Requirements::Compose::missing:
        found = lang.t(QStringLiteral("Docker Compose bulunamadı."), QStringLiteral("Docker Compose was not found."));
        break;
    case Requirements::Compose::tooOld: {
        const QString version = *docker.info.composeVersion;
        found = lang.t(QStringLiteral("Docker Compose ") + version + QStringLiteral(" çok eski."),
                       QStringLiteral("Docker Compose ") + version + QStringLiteral(" is too old."));
        break;
    }
    }
    return found + QLatin1Char(' ') + composeNeeded(docker.composeMinimum, lang);
}

Row resources(const DockerInfo& info, Lang lang) {
    const QString cpus = QString::number(info.cpus);
    // One decimal place with a full stop, whatever the locale.
    const QString memory = QString::number(info.memGB(), 'f', 1) + QStringLiteral(" GB");
    const QString title =
        lang.t(QStringLiteral("Kaynaklar: ") + cpus + QStringLiteral(" CPU, ") + memory + QStringLiteral(" RAM"),
               QStringLiteral("Resources: ") + cpus + QStringLiteral(" CPUs, ") + memory + QStringLiteral(" RAM"));
    // Classified from the exact byte count, not from the rounded figure in the title: 3.96 GB is
    // shown as 4.0 GB but judged as 3.96.
    const std::optional<ResourceProfile> profile = ResourceProfile::classify(info.cpus, info.memBytes);
    if (!profile)
        return {State::warn, title,
                lang.t(QStringLiteral("En küçük profil (Deneme) için en az 2 CPU ve 4 GB gerekir: Docker Desktop → "
                                      "Settings → Resources."),
                       QStringLiteral("The smallest profile (Trial) needs at least 2 CPUs and 4 GB: Docker Desktop "
                                      "→ Settings → Resources."))};
    // The profile carries its name and load text in both languages, so lang.t only has to choose.
    return {
        State::ok, title,
        lang.t(QStringLiteral("Profil: ") + profile->tr + QStringLiteral(" — ") + profile->loadTR + QStringLiteral("."),
               QStringLiteral("Profile: ") + profile->en + QStringLiteral(" — ") + profile->loadEN +
                   QStringLiteral("."))};
}

// Takes a plain number, while Checks::freeGB may answer nothing; the caller has to settle that
// case first.
Row disk(double freeGB, Lang lang) {
    // Strictly below: exactly 20 GB is ok. 19.6 GB is a warning although the rounded number beside
    // it reads 20.
    const bool low = freeGB < diskWarnBelowGB;
    const QString number = QString::number(freeGB, 'f', 0);
    QString detail = lang.t(number + QStringLiteral(" GB boş"), number + QStringLiteral(" GB free"));
    if (low)
        detail += lang.t(QStringLiteral(" — 20 GB'dan az; sonuçlar zamanla yer kaplar."),
                         QStringLiteral(" — under 20 GB; results take space over time."));
    return {low ? State::warn : State::ok, QStringLiteral("Disk"), detail};
}

} // namespace CheckRows
