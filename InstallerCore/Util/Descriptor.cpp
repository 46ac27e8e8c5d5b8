#include "Descriptor.h"

#include <cerrno>

#include <poll.h>
#include <unistd.h>

namespace Descriptor {

Written writeAllCounted(int fd, QByteArrayView bytes) {
    Written written;
    const char* data = bytes.data();
    size_t left = size_t(bytes.size());
    while (left > 0) {
        const ssize_t n = ::write(fd, data, left);
        if (n > 0) {
            data += n;
            left -= size_t(n);
            written.bytes += qsizetype(n);
        } else if (n == 0) {
            written.error = EIO; // takes nothing and says no error: it never will
            break;
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            // Waits until the descriptor takes more. A wait poll() cannot do would otherwise turn into a loop that
            // tries again at once, for ever.
            pollfd ready{fd, POLLOUT, 0};
            int r = 0;
            do
                r = ::poll(&ready, 1, -1);
            while (r < 0 && errno == EINTR);
            if (r < 0 || (ready.revents & POLLNVAL) != 0) {
                written.error = r < 0 ? errno : EBADF;
                break;
            }
        } else if (errno != EINTR) {
            written.error = errno;
            break;
        }
    }
    return written;
}

bool writeAll(int fd, QByteArrayView bytes) {
    return writeAllCounted(fd, bytes).error == 0;
}

} // namespace Descriptor
