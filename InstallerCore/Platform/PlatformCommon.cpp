#include "Platform.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QProcessEnvironment>
#include <QStorageInfo>
#include <QSysInfo>

#include <sys/statvfs.h>
#include <sys/utsname.h>

namespace Platform {

QString homeDir() {
    return QDir::homePath();
}

QStringList preferredLanguages() {
    return QLocale::system().uiLanguages();
}

QString architectureName() {
    struct utsname info {};
    if (uname(&info) != 0)
        return QSysInfo::currentCpuArchitecture();
    const QString machine = QString::fromUtf8(info.machine);
    return machine == QLatin1String("x86_64") ? QStringLiteral("amd64") : machine;
}

std::optional<qint64> availableBytes(const QString& path) {
    if (path.isEmpty())
        return std::nullopt;
    const QStorageInfo volume(path);
    if (volume.isValid() && volume.isReady() && volume.bytesAvailable() >= 0)
        return volume.bytesAvailable();
    // Inside containers and chroots the mount table may not describe the paths this process sees, and the volume
    // is not found; the file system itself still answers.
    struct statvfs info {};
    if (::statvfs(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return qint64(info.f_bavail) * qint64(info.f_frsize);
}

QMap<QString, QString> processEnvironment() {
    QMap<QString, QString> env;
    const QProcessEnvironment system = QProcessEnvironment::systemEnvironment();
    for (const QString& key : system.keys())
        env.insert(key, system.value(key));
    return env;
}

} // namespace Platform
