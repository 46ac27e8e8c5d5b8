// macOS, the product's platform.
#include "Platform.h"
#include "Util/Paths.h"

#include <QDir>
#include <QFileInfo>
#include <QOperatingSystemVersion>

#include <cerrno>

#include <fcntl.h>
#include <mach-o/dyld.h>
#include <sys/socket.h>
#include <sys/sysctl.h>
#include <unistd.h>

namespace Platform {

namespace {

// Closes fd without losing the errno of the failure that made us give it up.
void closeKeepingErrno(int fd) {
    const int error = errno;
    ::close(fd);
    errno = error;
}

bool setCloseOnExec(int fd) {
    return ::fcntl(fd, F_SETFD, FD_CLOEXEC) == 0;
}

} // namespace

QString resourceDir() {
    char buffer[4096];
    uint32_t size = sizeof(buffer);
    if (_NSGetExecutablePath(buffer, &size) != 0)
        return {};
    // <bundle>/Contents/MacOS/<exe>  ->  <bundle>/Contents/Resources
    const QString exe = QFileInfo(QString::fromUtf8(buffer)).canonicalFilePath();
    return QDir::cleanPath(Paths::join(QFileInfo(exe).absolutePath(), QStringLiteral("../Resources")));
}

QString logDir() {
    return Paths::join(homeDir(), QStringLiteral("Library/Logs/Orvantic Installer"));
}

std::unique_ptr<QSettings> userDefaults() {
    // The application's own defaults domain.
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("orvantic.com"),
                                       QStringLiteral("Orvantic Installer"));
}

OSVersion osVersion() {
    const QOperatingSystemVersion v = QOperatingSystemVersion::current();
    return {v.majorVersion(), std::max(0, v.minorVersion()), std::max(0, v.microVersion())};
}

bool appleSilicon() {
    int value = 0;
    size_t size = sizeof(value);
    return sysctlbyname("hw.optional.arm64", &value, &size, nullptr, 0) == 0 && value == 1;
}

Command payloadCopyCommand(const QString& payload, const QString& dir) {
    return {QStringLiteral("/usr/bin/ditto"), {payload, dir}};
}

Command startDockerDesktopCommand() {
    return {QStringLiteral("/usr/bin/open"), {QStringLiteral("-a"), QStringLiteral("Docker")}};
}

QStringList dockerDesktopPaths(const QString& home) {
    return {QStringLiteral("/Applications/Docker.app"), Paths::join(home, QStringLiteral("Applications/Docker.app"))};
}

std::optional<Command> revealFileCommand(const QString& file) {
    return Command{QStringLiteral("/usr/bin/open"), {QStringLiteral("-R"), file}};
}

std::optional<Command> commandFileRunner(const QString&) {
    return std::nullopt;
} // Terminal runs .command files

QStringList systemFolders() {
    // /etc, /var and /tmp are links into /private, and the users' temporary folders live in /private/var/folders:
    // /private and everything in it is the system's, except what users keep in /private/tmp (below). /etc and /var
    // come before /private so that a folder reached through them is named the way the user wrote it.
    return {QStringLiteral("/System"), QStringLiteral("/Library"), QStringLiteral("/Applications"),
            QStringLiteral("/usr"),    QStringLiteral("/bin"),     QStringLiteral("/sbin"),
            QStringLiteral("/etc"),    QStringLiteral("/var"),     QStringLiteral("/private"),
            QStringLiteral("/opt"),    QStringLiteral("/cores"),   QStringLiteral("/dev")};
}

QStringList userFoldersInSystemFolders() {
    // /tmp, shared by every user: /tmp itself stays refused, a folder of one's own inside it does not.
    return {QStringLiteral("/private/tmp")};
}

QString userTempDir() {
    const QString tmp = qEnvironmentVariable("TMPDIR");
    return tmp.isEmpty() ? QDir::tempPath() : QDir::cleanPath(tmp);
}

bool hasDisplay() {
    return true; // the window server is always there for a user's session
}

// There is no pipe2 or SOCK_CLOEXEC here: the flag follows at once, and the child launcher starts every child with
// POSIX_SPAWN_CLOEXEC_DEFAULT, which closes whatever a concurrent launch could otherwise have caught in between.
bool closeOnExecPipe(int fds[2]) {
    if (::pipe(fds) != 0)
        return false;
    if (setCloseOnExec(fds[0]) && setCloseOnExec(fds[1]))
        return true;
    closeKeepingErrno(fds[0]);
    closeKeepingErrno(fds[1]);
    return false;
}

void widenPipe(int) {
    // A pipe here grows by itself as output waits in it, up to its system-wide limit; it cannot be asked to.
}

int closeOnExecSocket(int domain, int type, int protocol) {
    const int fd = ::socket(domain, type, protocol);
    if (fd >= 0 && !setCloseOnExec(fd)) {
        closeKeepingErrno(fd);
        return -1;
    }
    return fd;
}

} // namespace Platform
