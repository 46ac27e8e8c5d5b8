#pragma once

#include <QMap>
#include <QSettings>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <memory>
#include <optional>

// Everything that differs between macOS (the product's platform) and the systems we develop and test on.
// One implementation file per platform is compiled in; no other code asks which system it runs on.
namespace Platform {

struct OSVersion {
    int major = 0;
    int minor = 0;
    int patch = 0;
    bool operator==(const OSVersion&) const = default;
};

// An external program by absolute path with its arguments.
struct Command {
    QString program;
    QStringList arguments;
    bool operator==(const Command&) const = default;
};

// The current user's home folder.
QString homeDir();

// The application's resource folder (the one that holds "payload"); it may not exist.
QString resourceDir();

// The folder install logs and failure reports go to by default.
QString logDir();

// Where logs and reports go when logDir() cannot hold them: a folder of this user's alone under the system's temporary
// folder (it may not exist yet; Folders::makePrivate makes it).
QString fallbackLogDir();

// The application's user-defaults store.
std::unique_ptr<QSettings> userDefaults();

// The user's preferred languages, most preferred first (for example "tr-TR", "en-US").
QStringList preferredLanguages();

// The running operating system's version, as the environment checks judge it.
OSVersion osVersion();

// True on Apple silicon (on other systems: an arm64 machine).
bool appleSilicon();

// The hardware name reported by uname, with "x86_64" reported as "amd64".
QString architectureName();

// The command that copies the payload folder's contents into the installation folder, merging with what is there.
Command payloadCopyCommand(const QString& payload, const QString& dir);

// The command that starts Docker Desktop.
Command startDockerDesktopCommand();

// Paths whose existence means Docker Desktop is installed.
QStringList dockerDesktopPaths(const QString& home);

// The command that reveals a file in the file manager, selected; absent where the desktop opens its folder instead.
std::optional<Command> revealFileCommand(const QString& file);

// The command that runs the Docker command file visibly; absent where opening the file runs it.
std::optional<Command> commandFileRunner(const QString& file);

// Bytes free for the current user on the volume that holds path (which must exist), or absent.
std::optional<qint64> availableBytes(const QString& path);

// The system's own folders: none of them, nor any folder inside one (links resolved on both sides), is an installation
// folder.
QStringList systemFolders();

// Folders inside systemFolders() that hold the users' own folders (a shared temporary folder): a folder inside one of
// these is no system folder, though the folder itself still is.
QStringList userFoldersInSystemFolders();

// The current user's own temporary folder.
QString userTempDir();

// True when a window can be shown: always on macOS; elsewhere when DISPLAY or WAYLAND_DISPLAY is set, or a Qt
// platform plugin was chosen explicitly (QT_QPA_PLATFORM).
bool hasDisplay();

// This process's environment as a map.
QMap<QString, QString> processEnvironment();

// A pipe whose two ends are closed on exec, so no child started meanwhile by another thread inherits them (where the
// system has no call that does both at once, the flag is set right after and the child launcher closes every
// descriptor it was not told to keep). Answers false with errno set.
bool closeOnExecPipe(int fds[2]);

// Lets the pipe whose end fd is hold up to about a MiB of unread output where the system allows a pipe to grow, so a
// child that prints fast waits for its reader less often. Where it cannot, the pipe stays as it is.
void widenPipe(int fd);

// socket(2), with the descriptor closed on exec as closeOnExecPipe's are; -1 with errno set on failure.
int closeOnExecSocket(int domain, int type, int protocol);

} // namespace Platform
