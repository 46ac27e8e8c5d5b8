// macOS, the product's platform.
#include "Platform.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QOperatingSystemVersion>

#include <mach-o/dyld.h>
#include <sys/sysctl.h>

namespace Platform {

QString homeDir() {
    return QDir::homePath();
}

QString resourceDir() {
    char buffer[4096];
    uint32_t size = sizeof(buffer);
    if (_NSGetExecutablePath(buffer, &size) != 0)
        return {};
    // <bundle>/Contents/MacOS/<exe>  ->  <bundle>/Contents/Resources
    const QString exe = QFileInfo(QString::fromUtf8(buffer)).canonicalFilePath();
    return QDir::cleanPath(QFileInfo(exe).absolutePath() + QStringLiteral("/../Resources"));
}

QString logDir() {
    return homeDir() + QStringLiteral("/Library/Logs/Orvantic Installer");
}

std::unique_ptr<QSettings> userDefaults() {
    // The application's own defaults domain.
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("orvantic.com"),
                                       QStringLiteral("Orvantic Installer"));
}

QStringList preferredLanguages() {
    return QLocale::system().uiLanguages();
}

OSVersion osVersion() {
    const QOperatingSystemVersion v = QOperatingSystemVersion::current();
    return {v.majorVersion(), std::max(0, v.minorVersion()), std::max(0, v.microVersion())};
}

bool appleSilicon() {
    int value = 0;
    size_t size = sizeof(value);
    return sysctlbyname("hw.optional.arm64", &value, &size, nullptr, 0) == 0 && value == 1;
}

Command payloadCopyCommand(const QString& payload, const QString& dir) {
    return {QStringLiteral("/usr/bin/ditto"), {payload, dir}};
}

Command startDockerDesktopCommand() {
    return {QStringLiteral("/usr/bin/open"), {QStringLiteral("-a"), QStringLiteral("Docker")}};
}

QStringList dockerDesktopPaths(const QString& home) {
    return {QStringLiteral("/Applications/Docker.app"), QDir(home).filePath(QStringLiteral("Applications/Docker.app"))};
}

std::optional<Command> revealFileCommand(const QString& file) {
    return Command{QStringLiteral("/usr/bin/open"), {QStringLiteral("-R"), file}};
}

std::optional<Command> commandFileRunner(const QString&) {
    return std::nullopt;
} // Terminal runs .command files

QString userTempDir() {
    const QString tmp = qEnvironmentVariable("TMPDIR");
    return tmp.isEmpty() ? QDir::tempPath() : QDir::cleanPath(tmp);
}

bool hasDisplay() {
    return true; // the window server is always there for a user's session
}

} // namespace Platform
