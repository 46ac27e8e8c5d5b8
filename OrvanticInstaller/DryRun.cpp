#include "DryRun.h"

#include "Engine/InstallScript.h"
#include "Environment/CheckRows.h"
#include "Environment/Checks.h"
#include "Environment/Requirements.h"
#include "Headless.h"
#include "Platform/Platform.h"
#include "Process/Shell.h"
#include "QuitPipe.h"
#include "Util/Descriptor.h"

#include <QList>
#include <QPair>

namespace DryRun {

namespace {

void write(int fd, const QString& text) {
    Descriptor::writeAll(fd, text.toUtf8() + '\n');
}

// "check: <name> <ok|warn|fail> <title>[ — <detail>]"
QString checkLine(const QString& name, const CheckRows::Row& row) {
    QString line = QStringLiteral("check: ") + name + QLatin1Char(' ') + CheckRows::stateName(row.state) +
                   QLatin1Char(' ') + row.title;
    if (!row.detail.isEmpty())
        line += QStringLiteral(" — ") + row.detail;
    return line;
}

// The checks page's rows that judge something, in its order: the system, Docker (with Compose), Docker's
// resources, the free disk space near the folder (only when it could be measured, as the page shows it); after
// Docker, its Compose on a line of its own.
QList<QPair<QString, CheckRows::Row>> checks(const InstallConfig& config, const Checks::DockerState& docker) {
    const Lang lang = config.uiLang;
    QList<QPair<QString, CheckRows::Row>> rows = {
        {QStringLiteral("system"), CheckRows::macOS(Platform::osVersion(), lang)},
        {QStringLiteral("docker"), CheckRows::docker(docker, false, lang)},
    };
    if (docker.isRunning()) {
        rows.append({QStringLiteral("compose"), CheckRows::compose(docker, lang)});
        rows.append({QStringLiteral("resources"), CheckRows::resources(docker.info, lang)});
    }
    if (const std::optional<double> free = Checks::freeGB(config.dir))
        rows.append({QStringLiteral("disk"), CheckRows::disk(*free, lang)});
    return rows;
}

} // namespace

int run(const QString& configPath, const Headless::Options& options) {
    // As in the headless mode: a quit signal waits in the pipe, every short command watches it, and the steps end
    // with the interrupt's line.
    QuitPipe quit;
    Shell::setInterruptDescriptor(quit.readFd());
    struct Unwatch {
        ~Unwatch() { Shell::setInterruptDescriptor(-1); }
    } unwatch;

    const auto out = [&options](const QString& text) { write(options.out, text); };
    const auto err = [&options](const QString& text) { write(options.err, text); };
    const std::variant<Headless::PreRun, int> prepared =
        Headless::prepare(configPath, options, {err, out, [&quit] { return quit.interrupted(); }});
    if (const int* status = std::get_if<int>(&prepared))
        return *status;
    const Headless::PreRun& pre = std::get<Headless::PreRun>(prepared);

    // Judged against the minimum of the payload that would run.
    Checks::DockerState docker = pre.docker;
    docker.composeMinimum = Requirements::composeMinimumIn(pre.payload);
    const QList<QPair<QString, CheckRows::Row>> rows = checks(pre.config, docker);
    if (const std::optional<int> signal = quit.interrupted()) {
        err(Headless::interruptedLine(pre.config.uiLang, *signal));
        return 1;
    }
    for (const auto& [name, row] : rows)
        out(checkLine(name, row));
    // The script stops at once without the Compose it needs: the run would not go through.
    const Lang lang = pre.config.uiLang;
    if (const QString problem = CheckRows::composeProblem(docker, lang); !problem.isEmpty()) {
        err(lang.t(QStringLiteral("HATA: "), QStringLiteral("ERROR: ")) + problem);
        return 1;
    }
    // The summary page's text: every word quoted, never the password.
    out(QStringLiteral("would run: ") + InstallScript::commandLine(pre.config));
    out(QStringLiteral("RESULT: ok dry-run"));
    return 0;
}

} // namespace DryRun
