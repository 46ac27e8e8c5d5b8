#pragma once

#include <QString>

#include <optional>
#include <vector>

// SIGINT, SIGTERM and SIGHUP (Ctrl-C in the terminal, `kill`, the terminal or the session going away) turned into
// bytes in a pipe. The handler only writes the signal's number into the pipe; whoever waits watches its reading end
// beside what it waits for — a socket notifier in the wizard (QuitSignals), poll() in the headless mode and the dry
// run, and every short command (Shell::setInterruptDescriptor) — so an interrupt is taken at once wherever the program
// stands. One per process; while it exists the three signals no longer end the program by themselves, and when it
// goes their default actions come back.
class QuitPipe {
public:
    QuitPipe();
    ~QuitPipe();

    QuitPipe(const QuitPipe&) = delete;
    QuitPipe& operator=(const QuitPipe&) = delete;

    // False when the pipe or the handlers could not be set up (the reason was logged; the signals then keep their
    // default actions) or another one exists.
    bool active() const { return active_; }
    // The pipe's reading end (non-blocking), readable while a signal waits in it; -1 when not active.
    int readFd() const;

    // Takes the signals that arrived since the last call, oldest first; never blocks.
    std::vector<int> take();
    // Takes what arrived and answers the first signal ever taken, if one has come.
    std::optional<int> interrupted();

    // "SIGINT", "SIGTERM", "SIGHUP".
    static QString name(int signal);

private:
    bool active_ = false;
    std::optional<int> first_;
};
