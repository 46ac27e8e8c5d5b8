/*
 * Stores one installation folder in the settings and searches it before the default one. The
 * overloads without a store open the user defaults anew on each call.
 */
#include "LastInstall.h"

#include "Config/InstallConfig.h"
#include "Platform/Platform.h"

namespace LastInstall {

const QString key = QStringLiteral("lastInstallDir");

std::optional<QString> get(const QSettings& defaults) {
    const QVariant value = defaults.value(key);
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    return value.toString();
}

void set(const std::optional<QString>& dir, QSettings& defaults) {
    if (dir)
        defaults.setValue(key, *dir);
    else
        defaults.remove(key);
    // Writes the change out now instead of waiting for the settings object to do it later.
    defaults.sync();
}

std::optional<QString> get() {
    return get(*Platform::userDefaults());
}

void set(const std::optional<QString>& dir) {
    set(dir, *Platform::userDefaults());
}

std::optional<ExistingInstall> find(const QString& home) {
    QStringList candidates;
    if (const auto remembered = get())
        candidates << *remembered;
    candidates << InstallConfig::defaultDir(home);
    // A remembered folder that no longer holds an installation is passed over, and its stored
    // entry stays as it is.
    for (const QString& dir : candidates)
        if (auto found = ExistingInstall::detect(dir))
            return found;
    return std::nullopt;
}

} // namespace LastInstall
