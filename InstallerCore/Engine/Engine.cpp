#include "Engine.h"

#include "InstallFolder.h"
#include "InstallScript.h"
#include "Platform/Platform.h"
#include "Process/ChildProcess.h"
#include "Process/Shell.h"
#include "Util/Folders.h"
#include "Util/Paths.h"
#include "Util/Text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include <sys/stat.h>

namespace {

// A failure is shown and printed on one line each: its message, fix and code hold no line break.
Failure oneLine(Failure failure) {
    failure.message = Text::oneLine(failure.message);
    failure.fix = Text::oneLine(failure.fix);
    failure.code = Text::oneLine(failure.code);
    return failure;
}

} // namespace

Engine::CopyError::CopyError(int code, const QString& message, QString fix)
    : std::runtime_error(message.toStdString()), code(code), fix(std::move(fix)) {}

Engine::Engine(InstallConfig config, QString payload, QString logDir, const Timeouts& limits)
    : config_(std::move(config)), payload_(std::move(payload)), logDir_(std::move(logDir)), limits_(limits),
      runner_(ScriptRunner::create(logDir_, limits_)) {}

std::optional<QString> Engine::bundledPayload(const QString& resourceDir) {
    if (resourceDir.isEmpty())
        return std::nullopt;
    const QString candidate = Paths::join(resourceDir, QStringLiteral("payload"));
    // A payload folder without install.sh counts as no payload.
    if (!QFileInfo(Paths::join(candidate, QStringLiteral("install.sh"))).isFile())
        return std::nullopt;
    return candidate;
}

std::optional<QString> Engine::bundledPayload() {
    return bundledPayload(Platform::resourceDir());
}

// No payload, or a VERSION file that cannot be opened, gives an empty string. Trimming turns
// "1.2\n" into "1.2".
QString Engine::bundledVersion(const std::optional<QString>& payload) {
    if (!payload)
        return QString();
    QFile file(Paths::join(*payload, QStringLiteral("VERSION")));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll()).trimmed();
}

void Engine::copyPayload() {
    if (const int error = Folders::makeWithParents(config_.dir, 0777); error != 0)
        throw CopyError(error, ChildProcess::errorText(error));
    const InstallFolder::Clearing way = InstallFolder::clearWay(config_.dir, payload_);
    if (way.obstacle)
        throw CopyError(EEXIST, way.obstacle->text(config_.dir, config_.uiLang),
                        config_.uiLang.t(QStringLiteral("Boş bir klasör seçin ya da bu öğeyi klasörden çıkarın."),
                                         QStringLiteral("Pick an empty folder, or move that item out of this one.")));
    const Platform::Command copy = Platform::payloadCopyCommand(payload_, config_.dir);
    const Shell::Result result =
        Shell::run(copy.program, copy.arguments, std::nullopt, limits_.payloadCopy, limits_.terminateGrace);
    if (result.status != 0)
        throw CopyError(result.status, result.output.trimmed());
    if (const QString error = InstallFolder::record(config_.dir, InstallFolder::payloadEntries(payload_));
        !error.isEmpty())
        throw CopyError(EIO, Paths::join(config_.dir, InstallFolder::manifestName()) + QStringLiteral(": ") + error);
}

// An explanation found in the output takes precedence. Only when it has no message is a general
// one filled in, and its fix and code are kept. Status 3 with nothing explained gives "The install
// script stopped with status 3."
Engine::Outcome Engine::exitOutcome(int status, std::optional<Failure> explained, Lang lang) {
    if (status == 0)
        return Outcome::success();
    Failure failure = std::move(explained).value_or(Failure{});
    if (failure.message.isEmpty()) {
        const QString n = QString::number(status);
        failure.message = lang.t(QStringLiteral("Kurulum betiği ") + n + QStringLiteral(" koduyla durdu."),
                                 QStringLiteral("The install script stopped with status ") + n + QLatin1Char('.'));
    }
    return Outcome::failed(oneLine(failure));
}

void Engine::start(LineHandler onLine, DoneHandler onDone) {
    // A separate copy, because onLine is moved away in the same call while the notes still need a
    // handler.
    const LineHandler noteLine = onLine;
    begin(noteLine, std::move(onLine), {}, std::move(onDone));
}

void Engine::startText(TextHandler onText, DoneHandler onDone) {
    LineHandler noteLine;
    // Notes arrive as single lines, so each is encoded and given a line feed to fit into the text
    // stream. Without onText the note handler stays empty.
    if (onText)
        noteLine = [onText](const QString& line) { onText(line.toUtf8() + '\n'); };
    begin(noteLine, {}, std::move(onText), std::move(onDone));
}

void Engine::begin(const LineHandler& noteLine, LineHandler onLine, TextHandler onText, DoneHandler onDone) {
    if (started_)
        return; // one run per engine
    started_ = true;

    const Lang lang = config_.uiLang;
    const QString errorPrefix = lang.t(QStringLiteral("HATA: "), QStringLiteral("ERROR: "));
    const auto note = [&](const QString& text) { runner_->note(text, noteLine); };
    const auto fail = [&](const QString& message, const QString& fix) {
        if (onDone)
            onDone(Outcome::failed(oneLine(Failure{message, fix, QString()})));
    };

    // The run works in the folder's real path: a link given as the folder (or on the way to it) is followed once,
    // here, and said so, rather than by each step on its own.
    const QString given = QDir::cleanPath(QDir(config_.dir).absolutePath());
    const QString real = FileSystem::standard().resolvedPath(given);
    config_.dir = real;
    const QString script = InstallScript::scriptPath(config_);

    // Every run leaves its log, which the report and the user rely on: without one nothing starts.
    if (runner_->logURL().isEmpty()) {
        const QString folders =
            logDir_ + lang.t(QStringLiteral(" ya da "), QStringLiteral(" or ")) + Platform::fallbackLogDir();
        const QString message = lang.t(
            folders + QStringLiteral(" klasöründe günlük dosyası oluşturulamadı; işlem başlatılmadı."),
            QStringLiteral("Could not create a log file in ") + folders + QStringLiteral("; the run was not started."));
        note(errorPrefix + message);
        fail(message, lang.t(QStringLiteral("Bu klasörlerden birine yazabildiğinizden emin olun ve yeniden deneyin."),
                             QStringLiteral("Make sure you can write to one of these folders, then try again.")));
        return;
    }

    if (real != given)
        note(lang.t(given + QStringLiteral(" bir bağlantıdan geçiyor; işlem gerçek yolunda yapılıyor: ") + real,
                    given + QStringLiteral(" leads through a link; the run works in its real path: ") + real));

    // A cancel that came before the script started ends the run here; the log says what was left behind.
    bool copied = false;
    const auto cancelledBeforeScript = [&] {
        if (!cancelled_.load())
            return false;
        const QString message =
            copied ? lang.t(QStringLiteral("İşlem, kurulum betiği başlamadan iptal edildi; ") + config_.dir +
                                QStringLiteral(" klasörüne kopyalanan dosyalar orada kalıyor."),
                            QStringLiteral("The run was cancelled before the install script started; the files copied "
                                           "to ") +
                                config_.dir + QStringLiteral(" stay there."))
                   : lang.t(QStringLiteral("İşlem, kurulum betiği başlamadan iptal edildi."),
                            QStringLiteral("The run was cancelled before the install script started."));
        note(errorPrefix + message);
        fail(message, lang.t(QStringLiteral("Hazır olduğunuzda işlemi yeniden başlatın."),
                             QStringLiteral("Start it again when you are ready.")));
        return true;
    };
    if (cancelledBeforeScript())
        return;

    if (config_.action == Action::install || config_.action == Action::update) {
        note(lang.t(QStringLiteral("==> Dosyalar kopyalanıyor: "), QStringLiteral("==> Copying the files: ")) +
             config_.dir);
        try {
            copyPayload();
        } catch (const CopyError& error) {
            // A copy ended by an interrupt (the process is being stopped) is a cancel: what was copied stays.
            if (error.code == Shell::interrupted) {
                cancelled_.store(true);
                copied = true;
                cancelledBeforeScript();
                return;
            }
            // A copy command may explain itself in many lines (one per file it could not copy); the failure and
            // its line in the log are one line each.
            QString reason = Text::oneLine(error.description());
            if (reason.isEmpty())
                reason = error.code == Shell::timedOut
                             ? lang.t(QStringLiteral("kopyalama %1 saniyede bitmedi"),
                                      QStringLiteral("the copy did not finish within %1 seconds"))
                                   .arg(std::chrono::duration_cast<std::chrono::seconds>(limits_.payloadCopy).count())
                             : lang.t(QStringLiteral("kopyalama komutu %1 koduyla durdu").arg(error.code),
                                      QStringLiteral("the copy command stopped with status %1").arg(error.code));
            const QString message = lang.t(
                QStringLiteral("Dosyalar ") + config_.dir + QStringLiteral(" klasörüne kopyalanamadı: ") + reason,
                QStringLiteral("Could not copy the files to ") + config_.dir + QStringLiteral(": ") + reason);
            note(errorPrefix + message);
            copyFailed_.store(true);
            fail(message, !error.fix.isEmpty() ? error.fix
                                               : lang.t(QStringLiteral("Yazma izni olan başka bir klasör seçin."),
                                                        QStringLiteral("Pick a folder you can write to.")));
            return;
        }
        copied = true;
        if (cancelledBeforeScript())
            return;
    }

    const QFileInfo scriptInfo(script);
    if (!scriptInfo.isFile() || !scriptInfo.isReadable()) {
        const QString message = script + lang.t(QStringLiteral(" bulunamadı."), QStringLiteral(" was not found."));
        note(errorPrefix + message);
        fail(message, lang.t(QStringLiteral("Onar yerine Güncelle'yi seçin; dosyalar yeniden kopyalanır."),
                             QStringLiteral("Choose Update instead of Repair; the files are copied again.")));
        return;
    }

    note(QStringLiteral("$ ") + InstallScript::commandLine(config_));

    const QStringList args = InstallScript::arguments(config_);
    const QMap<QString, QString> env =
        InstallScript::environment(config_, Platform::processEnvironment(), Platform::homeDir());

    // The runner keeps its callbacks until it goes, so this one holds it only weakly (a strong hold would keep it for
    // ever). The runner is there whenever it reports an end, except when it reports one while it is being destroyed
    // (our caller let go of the engine mid-run): that end is then explained by its status alone.
    const std::weak_ptr<ScriptRunner> runner = runner_;
    const auto onExit = [runner, onDone, lang](int status) {
        std::optional<Failure> explained;
        if (const std::shared_ptr<ScriptRunner> kept = runner.lock(); kept && status != 0)
            explained = kept->failure();
        if (onDone)
            onDone(exitOutcome(status, std::move(explained), lang));
    };
    if (cancelledBeforeScript())
        return;
    const bool launched = onText ? runner_->runText(script, args, config_.dir, env, std::move(onText), onExit)
                                 : runner_->run(script, args, config_.dir, env, std::move(onLine), onExit);
    if (!launched) {
        fail(lang.t(QStringLiteral("bash başlatılamadı."), QStringLiteral("Could not start bash.")), QString());
        return;
    }
    // A cancel between the check above and the runner's start may have found no run to stop: send it again.
    if (killed_.load())
        runner_->killNow();
    else if (cancelled_.load())
        runner_->cancel();
}

// The flag comes first: if the script is not running yet, begin() finds the flag at its next check
// or right after the launch.
void Engine::cancel() {
    cancelled_.store(true);
    runner_->cancel();
}

// Sets cancelled_ as well, because the checks before the launch look at that flag alone. After the
// launch begin() tests killed_ first, so a kill is not weakened to a plain cancel.
void Engine::killNow() {
    killed_.store(true);
    cancelled_.store(true);
    runner_->killNow();
}
