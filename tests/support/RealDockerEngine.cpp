#include "RealDockerEngine.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>

#include <algorithm>
#include <csignal>
#include <cstdlib>

#include <unistd.h>

#ifdef __linux__
#include <sys/mount.h>
#include <sys/prctl.h>
#endif

namespace {

const QStringList systemDirs = {QStringLiteral("/usr/sbin"),       QStringLiteral("/usr/bin"),
                                QStringLiteral("/sbin"),           QStringLiteral("/bin"),
                                QStringLiteral("/usr/local/sbin"), QStringLiteral("/usr/local/bin")};

// Runs inside the engine's new namespaces and then becomes the engine: its folder stays writable while the rest of
// the root file system turns read-only, and the folders where an engine would meet the system's own daemon, keys
// and plug-ins are empty ones of its own.
const char* const namespaceScript = R"(set -e
dir=$1
shift
mount --bind "$dir" "$dir"
mount -o remount,bind,ro /
for hidden in /run /opt /etc/docker; do
    mount -t tmpfs -o mode=0755,size=16m orvantic-test-engine "$hidden"
done
exec "$@"
)";

constexpr int startMs = 60000;
constexpr int pollMs = 200;
constexpr int termGraceMs = 30000;
constexpr int killGraceMs = 10000;
constexpr qint64 logTail = 4096;
constexpr qint64 mountinfoLimit = qint64(16) << 20;
constexpr qint64 smallLimit = 4096;

// The start of a small file (a pid file, a process's command line), at most smallLimit bytes.
QByteArray readSmall(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.read(smallLimit) : QByteArray();
}

// A mount point as /proc/self/mountinfo writes it: space, tab, newline and backslash as octal escapes.
QString unescapeMountPoint(const QByteArray& field) {
    QByteArray out;
    for (qsizetype i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size()) {
            bool ok = false;
            const int code = field.mid(i + 1, 3).toInt(&ok, 8);
            if (ok) {
                out += char(code);
                i += 3;
                continue;
            }
        }
        out += field[i];
    }
    return QFile::decodeName(out);
}

// The mount points at or under dir that this process sees, deepest first.
QStringList mountsUnder(const QString& dir) {
    QStringList found;
    QFile mountinfo(QStringLiteral("/proc/self/mountinfo"));
    if (!mountinfo.open(QIODevice::ReadOnly))
        return found;
    for (const QByteArray& line : mountinfo.read(mountinfoLimit).split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() < 5)
            continue;
        const QString point = unescapeMountPoint(fields[4]);
        if (point == dir || point.startsWith(dir + QLatin1Char('/')))
            found << point;
    }
    std::sort(found.begin(), found.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
    return found;
}

bool alive(pid_t pid) {
    return ::kill(pid, 0) == 0;
}

} // namespace

RealDockerEngine::RealDockerEngine() {
#ifndef __linux__
    unavailable_ = QStringLiteral("the engine is started on Linux only (its namespaces and mounts)");
    return;
#endif
    if (::geteuid() != 0) {
        unavailable_ = QStringLiteral("not root: the engine runs as root only");
        return;
    }
    dockerd_ = QStandardPaths::findExecutable(QStringLiteral("dockerd"), systemDirs);
    if (dockerd_.isEmpty()) {
        unavailable_ = QStringLiteral("no dockerd (./scripts/setup.sh installs the docker.io package)");
        return;
    }
    // The client of the engine's own package: beside it, or in the bin folder next to its sbin.
    const QString engineDir = QFileInfo(dockerd_).absolutePath();
    for (const QString& candidate :
         {engineDir + QStringLiteral("/docker"), engineDir + QStringLiteral("/../bin/docker")})
        if (QFileInfo(candidate).isExecutable() && QFileInfo(candidate).isFile()) {
            client_ = QFileInfo(candidate).canonicalFilePath();
            break;
        }
    if (client_.isEmpty()) {
        unavailable_ = QStringLiteral("no docker client beside ") + dockerd_;
        return;
    }
    unshare_ = QStandardPaths::findExecutable(QStringLiteral("unshare"), systemDirs);
    if (unshare_.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("mount"), systemDirs).isEmpty()) {
        unavailable_ = QStringLiteral("no unshare or mount command");
        return;
    }
    // The engine keeps its key there; the folder is hidden behind an empty one of the engine's own, which needs it to
    // exist (the docker.io package makes it).
    if (!QFileInfo(QStringLiteral("/etc/docker")).isDir()) {
        unavailable_ = QStringLiteral("no /etc/docker folder to hide from the engine");
        return;
    }

    QByteArray pattern = "/tmp/ovd-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
        unavailable_ = QStringLiteral("cannot make a folder under /tmp");
        return;
    }
    dir_ = QFile::decodeName(pattern);
    TestSupport::writeFile(path(QStringLiteral("daemon.json")), "{}\n", 0600);
    QDir().mkpath(clientDir());
    if (!QFile::link(client_, clientDir() + QStringLiteral("/docker"))) {
        unavailable_ = QStringLiteral("cannot link the client into ") + clientDir();
        return;
    }
    if (!start()) {
        unavailable_ = QStringLiteral("dockerd did not answer within a minute; it printed:\n") + log();
        stop();
    }
}

RealDockerEngine::~RealDockerEngine() {
    stop();
    removeFolder();
}

bool RealDockerEngine::start() {
    if (dir_.isEmpty())
        return false;
    if (running())
        return true;
    const QStringList engine = {
        dockerd_,
        QStringLiteral("--config-file"),
        path(QStringLiteral("daemon.json")),
        QStringLiteral("--host"),
        host(),
        QStringLiteral("--data-root"),
        path(QStringLiteral("data")),
        QStringLiteral("--exec-root"),
        path(QStringLiteral("exec")),
        QStringLiteral("--pidfile"),
        path(QStringLiteral("docker.pid")),
        QStringLiteral("--storage-driver=vfs"),
        QStringLiteral("--iptables=false"),
        QStringLiteral("--ip6tables=false"),
        QStringLiteral("--ip-forward=false"),
        QStringLiteral("--ip-masq=false"),
        QStringLiteral("--bridge=none"),
        QStringLiteral("--containerd-namespace=orvantic-test"),
        QStringLiteral("--containerd-plugins-namespace=orvantic-test-plugins"),
    };
    QStringList arguments = {QStringLiteral("--mount"),
                             QStringLiteral("--net"),
                             QStringLiteral("--propagation"),
                             QStringLiteral("private"),
                             QStringLiteral("/bin/sh"),
                             QStringLiteral("-c"),
                             QString::fromLatin1(namespaceScript),
                             QStringLiteral("orvantic-test-engine"),
                             dir_};
    arguments += engine;

    QProcessEnvironment env;
    env.insert(QStringLiteral("PATH"),
               QFileInfo(dockerd_).absolutePath() + QStringLiteral(":/usr/sbin:/usr/bin:/sbin:/bin"));
    env.insert(QStringLiteral("HOME"), dir_);
    process_ = std::make_unique<QProcess>();
    process_->setProcessEnvironment(env);
    process_->setProcessChannelMode(QProcess::MergedChannels);
    process_->setStandardInputFile(QProcess::nullDevice());
    process_->setStandardOutputFile(path(QStringLiteral("engine.log")), QIODevice::Append);
    // Should this process die without stopping it, the engine goes too.
#ifdef __linux__
    process_->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
#endif
    process_->start(unshare_, arguments);
    if (!process_->waitForStarted(10000))
        return false;

    const QDeadlineTimer deadline(startMs);
    while (!deadline.hasExpired()) {
        if (!running())
            return false;
        const TestSupport::ProcessRun version = client(
            {QStringLiteral("version"), QStringLiteral("--format"), QStringLiteral("{{.Server.Version}}")}, 10000);
        if (version.status == 0 && !version.out.trimmed().isEmpty())
            return true;
        QThread::msleep(pollMs);
    }
    return false;
}

void RealDockerEngine::stop() {
    if (process_) {
        const pid_t pid = pid_t(process_->processId());
        if (running() && pid > 0) {
            ::kill(pid, SIGTERM);
            if (!process_->waitForFinished(termGraceMs)) {
                ::kill(pid, SIGKILL);
                process_->waitForFinished(killGraceMs);
            }
        }
        process_.reset();
    }
    if (dir_.isEmpty())
        return;
    // The engine's containerd goes with it (its parent-death signal); one that outlived it is ended by its id, once
    // its command line shows it is this engine's.
    const QByteArray pidText = readSmall(path(QStringLiteral("exec/containerd/containerd.pid"))).trimmed();
    bool ok = false;
    const pid_t containerd = pid_t(pidText.toInt(&ok));
    if (!ok || containerd <= 1 || !alive(containerd))
        return;
    const QByteArray command = readSmall(QStringLiteral("/proc/%1/cmdline").arg(containerd)).replace('\0', ' ');
    if (!command.contains(QFile::encodeName(dir_)))
        return;
    ::kill(containerd, SIGKILL);
    const QDeadlineTimer deadline(killGraceMs);
    while (alive(containerd) && !deadline.hasExpired())
        QThread::msleep(pollMs);
}

bool RealDockerEngine::running() {
    if (!process_)
        return false;
    process_->waitForFinished(0); // notices an end that has happened
    return process_->state() != QProcess::NotRunning;
}

QString RealDockerEngine::host() const {
    return QStringLiteral("unix://") + path(QStringLiteral("docker.sock"));
}

QString RealDockerEngine::clientDir() const {
    return path(QStringLiteral("bin"));
}

QProcessEnvironment RealDockerEngine::environment(QProcessEnvironment env) const {
    for (const QString& key : env.keys())
        if (key.startsWith(QLatin1String("DOCKER_")))
            env.remove(key);
    env.insert(QStringLiteral("DOCKER_HOST"), host());
    env.insert(QStringLiteral("PATH"), clientDir() + QLatin1Char(':') + env.value(QStringLiteral("PATH")));
    return env;
}

TestSupport::ProcessRun RealDockerEngine::client(const QStringList& arguments, int timeoutMs) const {
    return TestSupport::runProcess(client_, arguments, environment(QProcessEnvironment::systemEnvironment()), {},
                                   timeoutMs);
}

QString RealDockerEngine::log() const {
    QFile file(path(QStringLiteral("engine.log")));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    if (file.size() > logTail)
        file.seek(file.size() - logTail);
    return QString::fromUtf8(file.read(logTail));
}

void RealDockerEngine::removeFolder() {
    if (dir_.isEmpty())
        return;
        // The engine's mounts lived in its own namespace and ended with it; any seen from here is undone first, so the
        // removal never reaches into a mounted file system.
#ifdef __linux__
    for (const QString& point : mountsUnder(dir_))
        ::umount2(QFile::encodeName(point).constData(), MNT_DETACH);
#endif
    if (!mountsUnder(dir_).isEmpty()) {
        qWarning("RealDockerEngine: %s still has mounts; left in place", qPrintable(dir_));
        return;
    }
    QDir(dir_).removeRecursively();
    dir_.clear();
}
