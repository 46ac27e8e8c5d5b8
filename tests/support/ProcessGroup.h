#pragma once
// A script's process group as a test sees it from outside: once a stopped run has ended, no process of it is left.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QString>

#include <cerrno>
#include <csignal>

#include <sys/types.h>

namespace ProcessGroup {

// The processes of group pgid that still run (a zombie has ended; only its parent's reaping is left), from /proc.
// Where there is no /proc: the group id itself while kill() still finds the group.
inline QList<pid_t> members(pid_t pgid) {
    QList<pid_t> found;
    if (pgid <= 1)
        return found;
    const QDir proc(QStringLiteral("/proc"));
    if (!proc.exists(QStringLiteral("self/stat"))) {
        if (::kill(-pgid, 0) == 0 || errno == EPERM)
            found << pgid;
        return found;
    }
    for (const QString& entry : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const pid_t pid = pid_t(entry.toInt(&number));
        if (!number)
            continue;
        QFile file(proc.filePath(entry + QStringLiteral("/stat")));
        if (!file.open(QIODevice::ReadOnly))
            continue; // ended meanwhile
        // "pid (name) state ppid pgrp …"; the name may hold anything, so the fields start after its last ")".
        const QByteArray stat = file.read(4096);
        const qsizetype close = stat.lastIndexOf(')');
        const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
        if (close < 0 || fields.size() < 3)
            continue;
        if (fields[0] != "Z" && fields[2].toLongLong() == pgid)
            found << pid;
    }
    return found;
}

// Whether the process still runs (a zombie has ended). Where there is no /proc: whether kill() still finds it.
inline bool running(pid_t pid) {
    if (pid <= 1)
        return false;
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!QDir(QStringLiteral("/proc")).exists(QStringLiteral("self/stat")))
        return ::kill(pid, 0) == 0 || errno == EPERM;
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray stat = file.read(4096);
    const qsizetype close = stat.lastIndexOf(')');
    return close >= 0 && stat.mid(close + 2, 1) != "Z";
}

// Whether the process is gone from the system: ended and collected by its parent (a zombie is not gone yet).
inline bool collected(pid_t pid) {
    return pid > 1 && ::kill(pid, 0) != 0 && errno == ESRCH;
}

// Ends whatever is left of the group, so that a failing test leaves nothing running.
inline void killAll(pid_t pgid) {
    if (pgid > 1)
        ::kill(-pgid, SIGKILL);
}

// The group id a script wrote into a file with `echo $$ > file` (it leads its own group), or 0.
inline pid_t readId(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    return pid_t(file.readAll().trimmed().toLongLong());
}

} // namespace ProcessGroup
