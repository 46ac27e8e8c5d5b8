#include "UniqueFile.h"

#include "Paths.h"

#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace UniqueFile {

namespace {
// Enough for any number of runs started in one second; a folder that refuses this many names refuses them all.
constexpr int maxAttempts = 1000;
} // namespace

Created create(const QString& dir, const QString& stem, const QString& extension, mode_t mode) {
    Created result;
    for (int n = 1; n <= maxAttempts; ++n) {
        const QString name = stem + (n == 1 ? QString() : QLatin1Char('-') + QString::number(n)) + extension;
        const QString path = Paths::join(dir, name);
        int fd = -1;
        do {
            fd =
                ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
        } while (fd < 0 && errno == EINTR);
        if (fd >= 0) {
            ::fchmod(fd, mode); // exactly the mode, whatever the umask took away
            result.path = path;
            result.fd = fd;
            result.error = 0;
            return result;
        }
        result.error = errno;
        if (errno != EEXIST)
            return result;
    }
    return result;
}

} // namespace UniqueFile
