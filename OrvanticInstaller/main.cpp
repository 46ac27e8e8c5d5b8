// The program's entry: reads the command line once and picks the mode.
#include "Args.h"
#include "Headless.h"

#include <csignal>
#include <cstdio>

namespace {

int notInThisBuild(const char* mode) {
    std::fprintf(stderr, "orvantic-installer: the %s is not part of this build yet\n", mode);
    return 2;
}

void ignoreBrokenPipe(int) {}

} // namespace

int main(int argc, char** argv) {
    Args::capture(argc, argv);

    if (const auto config = argValue(QStringLiteral("--headless-config"))) {
        // A reader that goes away (`… | head`) must not stop a half-done install: writes then just fail. A handler
        // rather than SIG_IGN, so the scripts we start get the default disposition back when they are executed.
        std::signal(SIGPIPE, ignoreBrokenPipe);
        const int status = Headless::run(*config);
        std::fflush(stdout);
        return status;
    }
    if (argValue(QStringLiteral("--screenshots")))
        return notInThisBuild("screenshot mode");
    return notInThisBuild("wizard");
}
