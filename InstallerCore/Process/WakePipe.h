#pragma once

// A pipe that wakes a thread waiting in poll(): the waiter watches readFd() beside what it waits for, and wake(),
// from any thread or a signal handler, makes it readable. It stays readable until drain(), so a wake that comes
// before the wait is not lost. Both ends are close-on-exec and non-blocking.
class WakePipe {
public:
    WakePipe();
    ~WakePipe();

    WakePipe(const WakePipe&) = delete;
    WakePipe& operator=(const WakePipe&) = delete;

    // False when the pipe could not be made (the reason was logged); readFd() is then -1 and wake() does nothing.
    bool ok() const { return readFd_ >= 0; }
    // The errno of the failure when !ok().
    int error() const { return error_; }
    int readFd() const { return readFd_; }

    // Async-signal-safe: one write, errno kept. A full pipe takes nothing more, and needs nothing more.
    void wake() const;
    // Takes what wake() wrote; never blocks.
    void drain() const;

private:
    int readFd_ = -1;
    int writeFd_ = -1;
    int error_ = 0;
};
