#include "TestSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <sys/stat.h>

namespace TestSupport {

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
QString installerBinary() {
    return QStringLiteral(ORVANTIC_BIN);
}
QString home() {
    return qEnvironmentVariable("HOME");
}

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

bool waitUntil(const std::function<bool()>& pred, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (!pred() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return pred();
}

} // namespace TestSupport
