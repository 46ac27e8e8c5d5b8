#include "QuitPipe.h"

#include "Platform/Platform.h"
#include "Util/Diagnostics.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

namespace {

constexpr int handled[] = {SIGTERM, SIGINT, SIGHUP};

// The pipe's ends; the handler reads only the writing end, set before the handlers are installed.
std::atomic<int> readEnd{-1};
std::atomic<int> writeEnd{-1};

extern "C" void onQuitSignal(int signal) {
    // Only what is safe in a handler: one write, errno left as it was. A full pipe drops the byte; the ones already
    // in it are enough to wake the waiter.
    const int saved = errno;
    const int fd = writeEnd.load(std::memory_order_relaxed);
    if (fd >= 0) {
        const auto byte = static_cast<unsigned char>(signal);
        [[maybe_unused]] const ssize_t n = ::write(fd, &byte, 1);
    }
    errno = saved;
}

int makeNonBlocking(int fd) {
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0)
        return errno;
    return 0;
}

bool setDisposition(void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    for (const int signal : handled)
        sigaddset(&action.sa_mask, signal); // one handler at a time
    action.sa_flags = SA_RESTART;
    bool all = true;
    for (const int signal : handled) {
        if (::sigaction(signal, &action, nullptr) != 0) {
            qCWarning(lcSignals, "sigaction(%s): %s", qUtf8Printable(QuitPipe::name(signal)),
                      qUtf8Printable(Diagnostics::errorText(errno)));
            all = false;
        }
    }
    return all;
}

void closePipe() {
    const int w = writeEnd.exchange(-1);
    const int r = readEnd.exchange(-1);
    if (w >= 0)
        ::close(w);
    if (r >= 0)
        ::close(r);
}

} // namespace

QuitPipe::QuitPipe() {
    if (readEnd.load() >= 0) {
        qCWarning(lcSignals, "the quit signals are taken already; a second pipe for them is not made");
        return;
    }
    int fds[2] = {-1, -1};
    if (!Platform::closeOnExecPipe(fds)) {
        qCWarning(lcSignals, "cannot make the quit signals' pipe: %s", qUtf8Printable(Diagnostics::errorText(errno)));
        return;
    }
    // Neither end may ever block: not the handler's write, not the waiter's read (the wizard's would freeze the
    // window). Without that there is no pipe, and the signals keep their default actions.
    for (const int fd : fds) {
        if (const int error = makeNonBlocking(fd); error != 0) {
            qCWarning(lcSignals, "cannot make the quit signals' pipe non-blocking: %s",
                      qUtf8Printable(Diagnostics::errorText(error)));
            ::close(fds[0]);
            ::close(fds[1]);
            return;
        }
    }
    readEnd.store(fds[0]);
    writeEnd.store(fds[1]);
    if (!setDisposition(onQuitSignal)) {
        setDisposition(SIG_DFL);
        closePipe();
        return;
    }
    // Whatever the starting process left blocked, these reach us now.
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : handled)
        sigaddset(&set, signal);
    if (const int error = ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr); error != 0)
        qCWarning(lcSignals, "cannot unblock the quit signals: %s; they are taken once unblocked",
                  qUtf8Printable(Diagnostics::errorText(error)));
    active_ = true;
}

QuitPipe::~QuitPipe() {
    if (!active_)
        return;
    setDisposition(SIG_DFL);
    closePipe();
}

int QuitPipe::readFd() const {
    return active_ ? readEnd.load() : -1;
}

std::vector<int> QuitPipe::take() {
    std::vector<int> signals;
    if (!active_)
        return signals;
    unsigned char bytes[64];
    for (;;) {
        const ssize_t n = ::read(readEnd.load(), bytes, sizeof bytes);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            qCWarning(lcSignals, "cannot read the quit signals' pipe: %s",
                      qUtf8Printable(Diagnostics::errorText(errno)));
        if (n <= 0)
            break;
        for (ssize_t i = 0; i < n; ++i)
            signals.push_back(bytes[i]);
    }
    if (!first_ && !signals.empty())
        first_ = signals.front();
    return signals;
}

std::optional<int> QuitPipe::interrupted() {
    take();
    return first_;
}

QString QuitPipe::name(int signal) {
    switch (signal) {
    case SIGINT:
        return QStringLiteral("SIGINT");
    case SIGTERM:
        return QStringLiteral("SIGTERM");
    case SIGHUP:
        return QStringLiteral("SIGHUP");
    default:
        break;
    }
    return QStringLiteral("signal ") + QString::number(signal);
}
