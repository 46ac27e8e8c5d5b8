// Linux stand-ins for the macOS behaviour, so every mode builds, runs and is tested here.
#include "Platform.h"
#include "Util/Paths.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace Platform {

QString resourceDir() {
    // /proc/self/exe links to the running binary. Resolving it to the real path means a start
    // through a symlink still leads to the installed tree: a binary in /usr/bin gives
    // /usr/share/orvantic-installer.
    const QFileInfo exe(QStringLiteral("/proc/self/exe"));
    const QString binDir = QFileInfo(exe.canonicalFilePath()).absolutePath();
    return QDir::cleanPath(Paths::join(binDir, QStringLiteral("../share/orvantic-installer")));
}

QString logDir() {
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    // A relative value would put the logs in whatever folder the process runs in, so it is treated
    // like an unset one.
    if (state.isEmpty() || !QDir::isAbsolutePath(state))
        state = Paths::join(homeDir(), QStringLiteral(".local/state"));
    return Paths::join(state, QStringLiteral("orvantic-installer/logs"));
}

// The caller owns the returned object. NativeFormat is a plain INI-style file here, in the user's
// configuration folder.
std::unique_ptr<QSettings> userDefaults() {
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("orvantic"),
                                       QStringLiteral("orvantic-installer"));
}

OSVersion osVersion() {
    // Stand-in for the macOS version: ORVANTIC_MACOS_VERSION (for example 13.6.9), else 14.0.0.
    const QString text = qEnvironmentVariable("ORVANTIC_MACOS_VERSION", QStringLiteral("14.0.0"));
    // value() gives an empty string past the end of the list and toInt() gives 0 for text that is
    // no number, so "13.6" becomes 13.6.0. The default applies only when the variable is unset,
    // not when it is set but empty.
    const QStringList parts = text.split(QLatin1Char('.'));
    OSVersion v;
    v.major = parts.value(0).toInt();
    v.minor = parts.value(1).toInt();
    v.patch = parts.value(2).toInt();
    return v;
}

bool appleSilicon() {
    struct utsname info {};
    // When uname() fails the machine counts as not Apple silicon.
    if (uname(&info) != 0)
        return false;
    const QByteArray machine(info.machine);
    return machine == "aarch64" || machine == "arm64";
}

// The trailing "/." makes cp copy what is in payload, hidden files included, straight into dir;
// without it an existing dir would get a payload folder inside it. -a keeps modes, times and
// symbolic links.
Command payloadCopyCommand(const QString& payload, const QString& dir) {
    // A file already in the folder is replaced by a new one, never written into (it may be a hard link to a file
    // elsewhere).
    return {QStringLiteral("/bin/cp"),
            {QStringLiteral("-a"), QStringLiteral("--remove-destination"), payload + QStringLiteral("/."), dir}};
}

Command startDockerDesktopCommand() {
    return {QStringLiteral("/usr/bin/systemctl"),
            {QStringLiteral("--user"), QStringLiteral("start"), QStringLiteral("docker-desktop")}};
}

QStringList dockerDesktopPaths(const QString& home) {
    return {QStringLiteral("/Applications/Docker.app"), Paths::join(home, QStringLiteral("Applications/Docker.app")),
            QStringLiteral("/opt/docker-desktop")};
}

// No command here shows a file in a file manager, so callers must handle the absent value.
std::optional<Command> revealFileCommand(const QString&) {
    return std::nullopt;
}

// Absent when no terminal emulator is on PATH. Bash is named explicitly, so the file needs no
// execute permission.
std::optional<Command> commandFileRunner(const QString& file) {
    const QString terminal = QStandardPaths::findExecutable(QStringLiteral("x-terminal-emulator"));
    if (terminal.isEmpty())
        return std::nullopt;
    return Command{terminal, {QStringLiteral("-e"), QStringLiteral("/bin/bash"), file}};
}

QStringList systemFolders() {
    return {QStringLiteral("/bin"),   QStringLiteral("/boot"),   QStringLiteral("/dev"),
            QStringLiteral("/etc"),   QStringLiteral("/lib"),    QStringLiteral("/lib32"),
            QStringLiteral("/lib64"), QStringLiteral("/libx32"), QStringLiteral("/lost+found"),
            QStringLiteral("/opt"),   QStringLiteral("/proc"),   QStringLiteral("/run"),
            QStringLiteral("/sbin"),  QStringLiteral("/srv"),    QStringLiteral("/sys"),
            QStringLiteral("/usr"),   QStringLiteral("/var")};
}

QStringList userFoldersInSystemFolders() {
    return {}; // /tmp is no system folder here
}

QString userTempDir() {
    QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // The variable can outlive the folder it names, so the folder must exist; otherwise Qt's
    // temporary folder is used.
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir())
        return runtime;
    return QDir::tempPath();
}

bool hasDisplay() {
    // QT_QPA_PLATFORM counts as well: with a platform plug-in such as offscreen chosen, Qt can
    // start without an X or Wayland server. A variable set to nothing counts as unset.
    for (const char* var : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        if (!qEnvironmentVariableIsEmpty(var))
            return true;
    return false;
}

// pipe2 sets the flag in the same step that makes the pipe, so a child started on another thread
// cannot inherit either end in between. On failure errno is left for the caller to read.
bool closeOnExecPipe(int fds[2]) {
    return ::pipe2(fds, O_CLOEXEC) == 0;
}

void widenPipe(int fd) {
    ::fcntl(fd, F_SETPIPE_SZ, 1024 * 1024); // refused beyond the user's pipe limits: the pipe keeps its size
}

// The flag travels in the type argument, which closes the same gap as in closeOnExecPipe. Answers
// -1 with errno set on failure.
int closeOnExecSocket(int domain, int type, int protocol) {
    return ::socket(domain, type | SOCK_CLOEXEC, protocol);
}

} // namespace Platform
