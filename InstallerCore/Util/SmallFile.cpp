#include "SmallFile.h"

#include <QFile>

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace SmallFile {

Result read(const QString& path, qint64 limit) {
    Result result;
    // Non-blocking, so that opening a FIFO without a writer answers at once; the flag does not change how a regular
    // file reads.
    int fd = -1;
    do {
        fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        result.problem = Problem::cannotOpen;
        result.errorCode = errno;
        return result;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        result.problem = Problem::notRegular;
        return result;
    }
    if (info.st_size > limit) {
        ::close(fd);
        result.problem = Problem::tooLarge;
        return result;
    }

    // The size may change while reading: read at most one byte past the limit to tell.
    QByteArray bytes;
    bytes.resize(qsizetype(info.st_size) + 1);
    qsizetype have = 0;
    for (;;) {
        if (have == bytes.size()) {
            if (have > limit)
                break;
            bytes.resize(qsizetype(std::min<qint64>(limit + 1, qint64(have) * 2 + 4096)));
        }
        const ssize_t n = ::read(fd, bytes.data() + have, size_t(bytes.size() - have));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            result.problem = Problem::readError;
            result.errorCode = errno;
            ::close(fd);
            return result;
        }
        if (n == 0)
            break;
        have += qsizetype(n);
    }
    ::close(fd);
    if (have > limit) {
        result.problem = Problem::tooLarge;
        return result;
    }
    bytes.truncate(have);
    result.bytes = std::move(bytes);
    return result;
}

} // namespace SmallFile
