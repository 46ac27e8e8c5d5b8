#include "Platform.h"
#include "Util/Paths.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QProcessEnvironment>
#include <QStorageInfo>
#include <QSysInfo>

#include <sys/statvfs.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace Platform {

QString homeDir() {
    return QDir::homePath();
}

QString fallbackLogDir() {
    // The user's own folder under the temporary folder; where that folder is shared by every user (as /tmp is), the
    // user's number in the name keeps it apart from the others'.
    QString temp = QDir::tempPath(); // empty when TMPDIR names nothing
    if (temp.isEmpty())
        temp = QStringLiteral("/tmp");
    return Paths::join(temp, QStringLiteral("orvantic-installer-logs-") + QString::number(::geteuid()));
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
