#include "Descriptor.h"

#include <cerrno>

#include <poll.h>
#include <unistd.h>

namespace Descriptor {

bool writeAll(int fd, QByteArrayView bytes) {
    const char* data = bytes.data();
    size_t left = size_t(bytes.size());
    while (left > 0) {
        const ssize_t n = ::write(fd, data, left);
        if (n > 0) {
            data += n;
            left -= size_t(n);
            // NOLINTNEXTLINE(bugprone-branch-clone): taking nothing and a real error both end it, for two reasons
        } else if (n == 0) {
            return false; // takes nothing and says no error: it never will
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            pollfd ready{fd, POLLOUT, 0};
            ::poll(&ready, 1, -1);
        } else if (errno != EINTR) {
            return false;
        }
    }
    return true;
}

} // namespace Descriptor
