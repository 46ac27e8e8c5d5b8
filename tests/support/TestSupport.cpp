/*
 * Prepares the environment of the test process and gives tests helpers for files, waiting, thread
 * counts and child processes. isolate() has to run first: it rewrites environment variables that
 * later calls read back, home() from HOME and fakeDockerEnvironment() from the whole set. A child
 * run can go from fakeDockerEnvironment() through runProcess() into a ProcessRun. The polling
 * helpers look once more after their deadline, so a condition met at the last moment still counts.
 */
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QProcess>
#include <QTcpServer>
#include <QThread>

#include <thread>

#include <sys/stat.h>

namespace TestSupport {

std::unique_ptr<QTemporaryDir> isolate() {
    auto home = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/orvantic-test-home-XXXXXX"));
    if (!home->isValid())
        return nullptr;
    const QString h = home->path();
    qputenv("HOME", QFile::encodeName(h));
    // The folder above was made while the caller's TMPDIR still applied; temporary files from here
    // on go to the system's default place.
    for (const char* var : {"XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "TMPDIR"})
        qunsetenv(var);
    const QString run = h + QStringLiteral("/run");
    // Qt expects mode 0700 on the runtime folder, and mkpath alone would leave the mode to the
    // umask.
    QDir().mkpath(run);
    ::chmod(QFile::encodeName(run).constData(), 0700);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(run));
    qputenv("PATH", QFile::encodeName(fakeBinDir()) + ':' + qgetenv("PATH"));
    qputenv("ORVANTIC_REPORT_URL", closedReportUrl);
    qputenv("LANGUAGE", "en_US");
    qputenv("LC_ALL", "C.UTF-8");
    // Folders the tests make are closed to others whatever the caller's umask, as an installation folder must be.
    ::umask(022);
    return home;
}

QString sourceDir() {
    return QStringLiteral(ORVANTIC_SOURCE_DIR);
}
QString fixturesDir() {
    return QStringLiteral(ORVANTIC_FIXTURES_DIR);
}
QString fakeBinDir() {
    return fixturesDir() + QStringLiteral("/bin");
}
QString builtPayloadDir() {
    return QStringLiteral(ORVANTIC_PAYLOAD_DIR);
}
QString home() {
    return qEnvironmentVariable("HOME");
}

// The mode is set by chmod, so the umask cannot take bits from it. With mode 0, a new file gets
// 0644 under the umask of isolate(), and an existing one keeps its permissions.
void writeFile(const QString& path, const QByteArray& content, int mode) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(path));
    f.write(content);
    f.close();
    if (mode != 0)
        ::chmod(QFile::encodeName(path).constData(), mode_t(mode));
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

int fileMode(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 07777);
}

// pred runs at least twice, even when it is true at once, so it must bear repeated calls without
// side effects.
bool waitUntil(const std::function<bool()>& pred, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (!pred() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return pred();
}

void outlast(std::chrono::milliseconds limit) {
    std::this_thread::sleep_for(4 * limit);
}

int threadCount() {
    // A runtime that starts a thread of its own along with the program's first (ThreadSanitizer does) has done so
    // before anything is counted.
    static const bool warmedUp = [] {
        std::thread([] {}).join();
        return true;
    }();
    (void)warmedUp;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    if (!tasks.exists())
        return -1;
    return int(tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

bool threadCountIs(int count) {
    QDeadlineTimer deadline(500);
    while (threadCount() != count && !deadline.hasExpired())
        QThread::msleep(1);
    return threadCount() == count;
}

QProcessEnvironment fakeDockerEnvironment(const QString& dockerLog) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString& name : env.keys())
        if (name.startsWith(QLatin1String("FAKE_DOCKER_")))
            env.remove(name);
    // These are exact names: ORVANTIC_REPORT_URL stays, so a child still gets the closed port that
    // isolate() set.
    for (const char* name : {"ORVANTIC_ADMIN_PASSWORD", "ORVANTIC_COMPOSE_PROJECT", "ORVANTIC_REPORT"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("FAKE_DOCKER_LOG"), dockerLog);
    return env;
}

std::pair<int, int> freePorts() {
    // The system picks a port for each server, and two open at once cannot share one. Both close
    // on return, which frees the ports for the caller.
    QTcpServer first;
    QTcpServer second;
    if (!first.listen(QHostAddress::LocalHost) || !second.listen(QHostAddress::LocalHost))
        qFatal("cannot listen on the loopback address");
    return {int(first.serverPort()), int(second.serverPort())};
}

std::string ProcessRun::transcript() const {
    return ("status " + QByteArray::number(status) + "\n--- stdout\n" + out + "--- stderr\n" + err).toStdString();
}

QStringList ProcessRun::linesOf(const QByteArray& bytes) {
    // "a\nb\n" splits into "a", "b" and an empty string, which is dropped; "a\n\n" keeps its one
    // real empty line, and empty output gives no lines.
    QStringList lines = QString::fromUtf8(bytes).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

ProcessRun runProcess(const QString& program, const QStringList& arguments, const QProcessEnvironment& env,
                      const QString& workDir, int timeoutMs) {
    QProcess p;
    p.setProcessEnvironment(env);
    if (!workDir.isEmpty())
        p.setWorkingDirectory(workDir);
    p.start(program, arguments);
    ProcessRun r;
    if (!p.waitForStarted(10000))
        return r;
    // After a time-out the killed child is waited for as well, so that what it wrote before its
    // end can still be read below.
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished(5000);
        r.status = -2;
    } else {
        r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -3;
    }
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

} // namespace TestSupport
