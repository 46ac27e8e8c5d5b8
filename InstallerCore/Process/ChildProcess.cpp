/*
 * Launches a program with posix_spawn and gives its caller the two things needed to follow it: the
 * pid and the read end of one output pipe. start() encodes arguments and environment, makes the
 * pipe, describes the child's descriptors, folder, signals and group, then spawns. A caller that
 * got a pid reads the output with readSome() until end of file, closes the descriptor itself and
 * reaps the child, for instance with waitForExit(). A failed start leaves nothing to close or
 * reap.
 */
#include "ChildProcess.h"

#include "Platform/Platform.h"
#include "Util/Diagnostics.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QFile>

#include <cerrno>
#include <csignal>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace ChildProcess {

namespace {

void closeFd(int fd) {
    if (fd >= 0)
        ::close(fd);
}

// Owns the spawn attribute and file-action objects for one launch.
struct SpawnSetup {
    posix_spawn_file_actions_t actions{};
    posix_spawnattr_t attr{};
    // Destroying an object that was never initialised is undefined, so the destructor touches only
    // what these flags mark as ready, on every way out of start().
    bool actionsReady = false;
    bool attrReady = false;

    ~SpawnSetup() {
        if (actionsReady)
            posix_spawn_file_actions_destroy(&actions);
        if (attrReady)
            posix_spawnattr_destroy(&attr);
    }
};

// The result points into the list's own buffers: the list must outlive it and stay unchanged. The
// closing null ends the array for posix_spawn, so two arguments give three entries.
std::vector<char*> pointers(QByteArrayList& list) {
    std::vector<char*> out;
    out.reserve(size_t(list.size()) + 1);
    for (QByteArray& item : list)
        out.push_back(item.data());
    out.push_back(nullptr);
    return out;
}

} // namespace

Started start(const Options& options) {
    Started result;

    QByteArrayList argv;
    // argv[0] is the executable's path, and the same bytes later name the file to spawn.
    argv << QFile::encodeName(options.executable);
    for (const QString& arg : options.arguments)
        argv << arg.toUtf8();

    QByteArrayList envp;
    for (auto it = options.environment.cbegin(); it != options.environment.cend(); ++it) {
        // A name holding "=" (or none at all) cannot be passed on without changing its meaning.
        if (it.key().isEmpty() || it.key().contains(QLatin1Char('=')))
            continue;
        envp << it.key().toUtf8() + '=' + it.value().toUtf8();
    }

    int fds[2] = {-1, -1};
    if (!Platform::closeOnExecPipe(fds)) {
        result.error = errno;
        return result;
    }

    SpawnSetup setup;
    // The posix_spawn calls return their error number instead of setting errno. rc carries the
    // first failure past all later steps to the single exit below.
    int rc = posix_spawn_file_actions_init(&setup.actions);
    setup.actionsReady = rc == 0;
    if (rc == 0)
        rc = posix_spawnattr_init(&setup.attr);
    setup.attrReady = setup.actionsReady && rc == 0;
    if (rc == 0)
        rc = posix_spawn_file_actions_addopen(&setup.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // The child performs these actions in the order added. dup2 yields descriptors without
    // close-on-exec, so 1 and 2 survive the exec while the original pipe ends close.
    if (rc == 0)
        rc = posix_spawn_file_actions_adddup2(&setup.actions, fds[1], STDOUT_FILENO);
    if (rc == 0)
        rc = posix_spawn_file_actions_adddup2(&setup.actions, fds[1], STDERR_FILENO);

    QByteArray cwd;
    if (rc == 0 && options.workingFolder) {
        // The folder changes in the child alone; this process and its other threads keep theirs.
        cwd = QFile::encodeName(*options.workingFolder);
        rc = posix_spawn_file_actions_addchdir_np(&setup.actions, cwd.constData());
    }

    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
#ifdef POSIX_SPAWN_CLOEXEC_DEFAULT
    flags |= POSIX_SPAWN_CLOEXEC_DEFAULT;
#endif
    bool newGroup = false;
    if (options.ownSession) {
#ifdef POSIX_SPAWN_SETSID
        flags |= POSIX_SPAWN_SETSID; // a session leader also leads its own process group
#else
        flags |= POSIX_SPAWN_SETPGROUP;
        newGroup = true;
#endif
    }
    if (rc == 0) {
        // The child starts with no blocked signals and the usual dispositions, whatever this process ignores.
        sigset_t none;
        sigemptyset(&none);
        sigset_t defaults;
        sigemptyset(&defaults);
        for (int sig :
             {SIGPIPE, SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGCHLD, SIGALRM, SIGUSR1, SIGUSR2, SIGTSTP, SIGTTIN, SIGTTOU})
            sigaddset(&defaults, sig);
        rc = posix_spawnattr_setsigmask(&setup.attr, &none);
        if (rc == 0)
            rc = posix_spawnattr_setsigdefault(&setup.attr, &defaults);
        // Group 0 means a new group whose id is the child's own pid, so kill(-pid) reaches it.
        if (rc == 0 && newGroup)
            rc = posix_spawnattr_setpgroup(&setup.attr, 0);
        // The mask, defaults and group set above take effect only through these flags.
        if (rc == 0)
            rc = posix_spawnattr_setflags(&setup.attr, flags);
    }

    pid_t pid = -1;
    if (rc == 0) {
        std::vector<char*> argPtrs = pointers(argv);
        std::vector<char*> envPtrs = pointers(envp);
        rc = posix_spawn(&pid, argv.front().constData(), &setup.actions, &setup.attr, argPtrs.data(), envPtrs.data());
    }

    // The parent keeps no write end: end of file then comes exactly when the child and its heirs are done writing.
    closeFd(fds[1]);
    if (rc != 0) {
        // The result's outputFd stays -1 after a failure, so nobody else could close the read end.
        closeFd(fds[0]);
        result.error = rc;
        return result;
    }
    result.pid = pid;
    result.outputFd = fds[0];
    return result;
}

QString errorText(int error) {
    return Diagnostics::errorText(error);
}

// Exit code 3 gives 3; a death by SIGKILL, signal 9, gives 137. A status that is neither an exit
// nor a death gives -1.
int exitStatus(int waitStatus) {
    if (WIFEXITED(waitStatus))
        return WEXITSTATUS(waitStatus);
    if (WIFSIGNALED(waitStatus))
        return 128 + WTERMSIG(waitStatus);
    return -1;
}

int waitForExit(pid_t pid) {
    int status = 0;
    for (;;) {
        const pid_t r = ::waitpid(pid, &status, 0);
        if (r == pid)
            return exitStatus(status);
        // An interrupted wait goes round again. Any other error, such as a child already reaped
        // elsewhere, would repeat forever, so it ends the wait.
        if (r < 0 && errno != EINTR) {
            qCWarning(lcRun, "cannot wait for process %d: %s", int(pid), qUtf8Printable(errorText(errno)));
            return -1;
        }
    }
}

ssize_t readSome(int fd, char* buffer, size_t size) {
    for (;;) {
        // May answer fewer bytes than asked for; 0 is end of file.
        const ssize_t n = ::read(fd, buffer, size);
        if (n >= 0 || errno != EINTR)
            return n;
    }
}

} // namespace ChildProcess
