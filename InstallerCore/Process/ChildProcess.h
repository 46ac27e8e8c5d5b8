#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

#include <sys/types.h>

// Starting a child process the way both program runners need it: by absolute path with an argument list and no
// shell, standard input from the null device, standard output and standard error into one pipe whose read end the
// parent keeps. Every descriptor made here is close-on-exec, so runs on other threads never inherit them.
namespace ChildProcess {

struct Options {
    QString executable;                   // used as is, never searched for
    QStringList arguments;                // argv[1…]
    QMap<QString, QString> environment;   // exactly what the child gets
    std::optional<QString> workingFolder; // absent: ours
    // The child leads a new session and process group: a signal to the group reaches what it started, and having no
    // controlling terminal, nothing it runs can stop waiting for one.
    bool ownSession = false;
};

struct Started {
    pid_t pid = -1;
    int outputFd = -1; // read end of the child's stdout+stderr; the parent holds no write end
    int error = 0;     // errno of a failed start; pid is then -1 and outputFd -1
    bool ok() const { return pid > 0; }
};

Started start(const Options& options);

// The platform's text for an errno value ("No such file or directory"); safe on any thread.
QString errorText(int error);

// waitpid without a time limit, retried on EINTR; answers exitStatus() of the result (or -1 when it cannot wait).
int waitForExit(pid_t pid);

// A normal exit gives its status; a death by signal gives 128 + the signal number, as shells report it.
int exitStatus(int waitStatus);

// read() retried on EINTR; answers what read() answers.
ssize_t readSome(int fd, char* buffer, size_t size);

} // namespace ChildProcess
