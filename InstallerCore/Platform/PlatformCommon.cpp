#include "Platform.h"

#include <QProcessEnvironment>
#include <QSysInfo>

#include <sys/utsname.h>

namespace Platform {

QString architectureName() {
    struct utsname info {};
    if (uname(&info) != 0)
        return QSysInfo::currentCpuArchitecture();
    const QString machine = QString::fromUtf8(info.machine);
    return machine == QLatin1String("x86_64") ? QStringLiteral("amd64") : machine;
}

QMap<QString, QString> processEnvironment() {
    QMap<QString, QString> env;
    const QProcessEnvironment system = QProcessEnvironment::systemEnvironment();
    for (const QString& key : system.keys())
        env.insert(key, system.value(key));
    return env;
}

} // namespace Platform
