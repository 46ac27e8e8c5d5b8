// The program's entry: reads the command line once and picks the mode.
#include "Args.h"
#include "Config/Lang.h"
#include "DryRun.h"
#include "Headless.h"
#include "Platform/Platform.h"
#include "Screenshots.h"
#include "Usage.h"
#include "Util/Diagnostics.h"
#include "WizardApp.h"

#include <csignal>
#include <cstdio>

namespace {

void ignoreBrokenPipe(int) {}

// Status 1 when the text did not all reach standard output (a full disk, a closed descriptor): the caller did not
// get the answer it asked for.
int print(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    const bool written = std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout) == size_t(bytes.size());
    if (std::fflush(stdout) == 0 && written)
        return 0;
    // Best effort: standard error is the last place left to say so.
    (void)std::fputs("orvantic-installer: cannot write to standard output\n", stderr);
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    Args::capture(argc, argv);
    // The program's own warnings: on standard error, and into the log of a run while one is open.
    Diagnostics::install();

    // Before every mode, wherever they stand, and without a display.
    if (argPresent(QStringLiteral("--help")))
        return print(Usage::help(Lang::system(Platform::preferredLanguages())));
    if (argPresent(QStringLiteral("--version")))
        return print(Usage::versionLine() + QLatin1Char('\n'));

    if (const auto config = argValue(QStringLiteral("--headless-config"))) {
        // A reader that goes away (`… | head`) must not stop a half-done install: writes then just fail. A handler
        // rather than SIG_IGN, so the scripts we start get the default disposition back when they are executed.
        // Fails only for a number that names no signal, or one that cannot be caught; SIGPIPE is neither.
        (void)std::signal(SIGPIPE, ignoreBrokenPipe);
        const Headless::Options options{argValue(QStringLiteral("--payload")), Timeouts()};
        const int status =
            argPresent(QStringLiteral("--dry-run")) ? DryRun::run(*config, options) : Headless::run(*config, options);
        // The status is the run's: output that no longer reaches a reader that went away changes nothing of it.
        (void)std::fflush(stdout);
        return status;
    }
    if (const auto dir = argValue(QStringLiteral("--screenshots"))) {
        // Only "tr" and "en" exactly; anything else (absent, empty, "TR") means the system language.
        const std::optional<QString> raw = argValue(QStringLiteral("--lang"));
        const std::optional<Lang> chosen = raw ? Lang::fromRawValue(*raw) : std::nullopt;
        const int status = Screenshots::run(*dir, chosen.value_or(Lang::system(Platform::preferredLanguages())));
        // This mode reports no error and ends with 0 whatever happens, a lost path line included.
        (void)std::fflush(stdout);
        return status;
    }
    return WizardApp::run(argc, argv);
}
