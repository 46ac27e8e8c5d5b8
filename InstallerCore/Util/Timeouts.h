#pragma once

#include <chrono>

// How long the product waits for what it does not control: the short programs it runs, the script's output and its
// stop, Docker coming up, the report upload, the user's typing. Whoever starts the work (the wizard's model, the
// headless mode and the dry run, the engine) passes one of these down; the defaults are the product's own figures,
// the only ones a user ever gets. Tests pass shorter ones.
struct Timeouts {
    using Duration = std::chrono::milliseconds;

    // Short programs (Shell::run).
    Duration dockerInfo = std::chrono::seconds(20);
    Duration composeVersion = std::chrono::seconds(15);
    Duration payloadCopy = std::chrono::seconds(120);
    Duration startDockerDesktop = std::chrono::seconds(10); // the command that starts it, not the wait for it
    // A program past its time-out, or interrupted, is asked to end (SIGTERM to its group); this long later, SIGKILL.
    Duration terminateGrace = std::chrono::seconds(2);

    // The install script (ScriptRunner).
    // After the script exited, how long the end of its output is waited for: something it left running in the
    // background may hold the pipe open.
    Duration outputDrain = std::chrono::seconds(5);
    // A stop sends SIGINT, then SIGTERM, then SIGKILL to what is left of the script's group, each this long after the
    // one before.
    Duration stopStep = std::chrono::seconds(5);

    // The wizard.
    Duration dockerPoll = std::chrono::seconds(4);         // between two checks while waiting for Docker
    Duration dockerStartWait = std::chrono::minutes(3);    // for Docker after starting Docker Desktop
    Duration dockerInstallWait = std::chrono::minutes(20); // for Docker after the Homebrew command file ran
    Duration reportUpload = std::chrono::seconds(10);
    // After the last change of the folder or a port, the pause before it is looked at.
    Duration lookDelay = std::chrono::milliseconds(250);

    bool operator==(const Timeouts&) const = default;
};
