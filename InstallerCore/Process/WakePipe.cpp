/*
 * Turns a call from another thread into something poll() can see: wake() puts a byte into a pipe,
 * whose read end turns readable and stays so until drain() empties it. Without a pipe both calls
 * do nothing.
 */
#include "WakePipe.h"

#include "Platform/Platform.h"
#include "Util/Diagnostics.h"

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Sets O_NONBLOCK on fd; the errno of a failure, 0 on success.
int makeNonBlocking(int fd) {
    // The existing flags are read first because F_SETFL replaces the whole set.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0)
        return errno;
    return 0;
}

} // namespace

WakePipe::WakePipe() {
    int fds[2] = {-1, -1};
    if (!Platform::closeOnExecPipe(fds)) {
        error_ = errno;
        qCWarning(lcSignals, "cannot make a wake-up pipe: %s", qUtf8Printable(Diagnostics::errorText(error_)));
        return;
    }
    // A blocking end would let wake() or drain() hang: without O_NONBLOCK on both, there is no pipe.
    for (const int fd : fds) {
        if (const int error = makeNonBlocking(fd); error != 0) {
            error_ = error;
            qCWarning(lcSignals, "cannot make a wake-up pipe non-blocking: %s",
                      qUtf8Printable(Diagnostics::errorText(error)));
            ::close(fds[0]);
            ::close(fds[1]);
            return;
        }
    }
    // Stored only once both ends are non-blocking, so the destructor never closes an end the loop
    // above has closed.
    readFd_ = fds[0];
    writeFd_ = fds[1];
}

WakePipe::~WakePipe() {
    if (readFd_ >= 0)
        ::close(readFd_);
    if (writeFd_ >= 0)
        ::close(writeFd_);
}

void WakePipe::wake() const {
    if (writeFd_ < 0)
        return;
    // The caller's errno survives the write. A full pipe refuses the byte, but it is readable
    // already, so no wake-up is lost.
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(writeFd_, &byte, 1);
    errno = saved;
}

void WakePipe::drain() const {
    if (readFd_ < 0)
        return;
    char bytes[64];
    for (;;) {
        const ssize_t n = ::read(readFd_, bytes, sizeof bytes);
        if (n < 0 && errno == EINTR)
            continue;
        // A short read means the pipe is empty: 70 waiting bytes take one read of 64 and one of 6.
        // Errors, including EAGAIN on an empty pipe, end here too.
        if (n < ssize_t(sizeof bytes))
            return;
    }
}
