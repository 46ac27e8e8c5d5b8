/*
 * Tells whether a port is taken by trying to connect to it over IPv4 loopback, and steps through
 * candidates to find a free one. A probe that cannot be completed, or that times out, counts as
 * not busy.
 */
#include "PortProbe.h"

#include "Platform/Platform.h"

#include <cerrno>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace PortProbe {

namespace {

// Closes the socket whichever way the probe ends.
struct Socket {
    int fd;
    ~Socket() {
        if (fd >= 0)
            ::close(fd);
    }
};

} // namespace

bool isBusy(int port) {
    if (port < 1 || port > 65535)
        return false;
    const Socket s{Platform::closeOnExecSocket(AF_INET, SOCK_STREAM, 0)};
    if (s.fd < 0)
        return false;
    // A blocking connect could wait far longer than the timeout; in this mode it returns at once
    // and poll does the waiting.
    const int flags = ::fcntl(s.fd, F_GETFL, 0);
    if (flags < 0 || ::fcntl(s.fd, F_SETFL, flags | O_NONBLOCK) < 0)
        return false;

    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(s.fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0)
        return true;
    if (errno != EINPROGRESS)
        return false;

    pollfd p{s.fd, POLLOUT, 0};
    int ready;
    do {
        ready = ::poll(&p, 1, timeoutMs);
    } while (ready < 0 && errno == EINTR);
    if (ready != 1)
        return false;
    // A refused connection also wakes poll, so SO_ERROR decides: 0 means accepted.
    int error = 0;
    socklen_t len = sizeof error;
    if (::getsockopt(s.fd, SOL_SOCKET, SO_ERROR, &error, &len) != 0)
        return false;
    return error == 0;
}

int firstFree(int start, int step, const QSet<int>& avoid, const std::function<bool(int)>& busy) {
    for (int i = 0; i < 50; ++i) {
        // With start 8470 and step 10 the last candidate is 8960.
        const int candidate = start + i * step;
        if (!avoid.contains(candidate) && !busy(candidate))
            return candidate;
    }
    return start;
}

} // namespace PortProbe
