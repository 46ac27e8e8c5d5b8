#include "InstallScript.h"

#include "Process/SearchPath.h"
#include "Util/Paths.h"
#include "Util/Text.h"

#include <QDir>
#include <QRegularExpression>

namespace InstallScript {

QString script(Action action) {
    return action == Action::uninstall ? QStringLiteral("uninstall.sh") : QStringLiteral("install.sh");
}

QStringList uninstallArguments(bool keepData) {
    QStringList args = {QStringLiteral("docker"), QStringLiteral("--yes")};
    if (!keepData)
        args << QStringLiteral("--purge");
    return args;
}

QStringList arguments(const InstallConfig& c) {
    if (c.action == Action::uninstall)
        return uninstallArguments(c.keepData);

    QStringList args = {QStringLiteral("docker"), QStringLiteral("--yes")};
    if (c.action == Action::install) {
        const auto onOff = [](bool b) { return b ? QStringLiteral("on") : QStringLiteral("off"); };
        args << QStringLiteral("--port") << QString::number(c.port);
        args << QStringLiteral("--grpc-port") << QString::number(c.grpcPort);
        args << QStringLiteral("--runners") << QString::number(c.runners);
        args << (c.demo ? QStringLiteral("--with-demo") : QStringLiteral("--no-demo"));
        args << QStringLiteral("--tower") << onOff(c.tower);
        args << QStringLiteral("--updater") << onOff(c.updater);
        if (c.tower && c.towerPort != Product::metricsPort)
            args << QStringLiteral("--tower-port") << QString::number(c.towerPort);
        if (!c.adminEmail.isEmpty())
            args << QStringLiteral("--admin-email") << c.adminEmail;
    }
    if (c.version && !c.version->isEmpty())
        args << QStringLiteral("--version") << *c.version;
    if (c.image && !c.image->isEmpty())
        args << QStringLiteral("--image") << *c.image;
    return args;
}

QString scriptPath(const InstallConfig& config) {
    return Paths::join(config.dir, script(config.action));
}

QString commandLine(const InstallConfig& config) {
    QStringList words = {Text::shellQuote(scriptPath(config))};
    for (const QString& arg : arguments(config))
        words << Text::shellQuote(arg);
    return words.join(QLatin1Char(' '));
}

namespace {

// Read by bash before or while it runs the script: a file to run first, options such as xtrace (which would print
// the password), the trace prefix, the word splitting, the folders cd searches, what globbing leaves out.
const char* const shellVariables[] = {"BASH_ENV", "ENV", "SHELLOPTS",  "BASHOPTS",     "PS4",
                                      "CDPATH",   "IFS", "GLOBIGNORE", "BASH_XTRACEFD"};

// The settings the install script keeps in deploy/docker/.env. Compose reads its variables from the environment
// before the file, so an inherited value would replace, behind the script's back, what it checked and wrote.
// ORVANTIC_LANG and ORVANTIC_COMPOSE_PROJECT are the script's documented inputs and are set below.
const char* const settingsKeys[] = {
    "ORVANTIC_SECRET_KEY", "ORVANTIC_DB_PASSWORD", "ORVANTIC_IMAGE",   "ORVANTIC_VERSION",
    "ORVANTIC_PORT",       "ORVANTIC_GRPC_PORT",   "ORVANTIC_RUNNERS", "ORVANTIC_DEMO",
    "ORVANTIC_TOWER",      "ORVANTIC_TOWER_PORT",  "ORVANTIC_UPDATER", "ORVANTIC_SETUP_CODE",
};

bool isExportedFunction(const QString& key) {
    // bash's names for exported functions ("BASH_FUNC_name%%", and "BASH_FUNC_name()" on older releases).
    return key.startsWith(QLatin1String("BASH_FUNC_"));
}

} // namespace

QMap<QString, QString> environment(const InstallConfig& config, const QMap<QString, QString>& base,
                                   const QString& home) {
    QMap<QString, QString> env;
    for (auto it = base.begin(); it != base.end(); ++it)
        if (!isExportedFunction(it.key()))
            env.insert(it.key(), it.value());
    for (const char* key : shellVariables)
        env.remove(QLatin1String(key));
    for (const char* key : settingsKeys)
        env.remove(QLatin1String(key));
    const auto path = base.constFind(QStringLiteral("PATH"));
    env.insert(QStringLiteral("PATH"),
               SearchPath::widened(home, path == base.constEnd() ? std::nullopt : std::optional(*path)));
    if (!base.contains(QStringLiteral("HOME")))
        env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("ORVANTIC_LANG"), config.uiLang.rawValue());
    env.remove(QStringLiteral("ORVANTIC_LANG_AUTO"));
    env.insert(QStringLiteral("NO_COLOR"), QStringLiteral("1"));
    env.insert(QStringLiteral("ORVANTIC_REPORT"), QStringLiteral("off"));
    env.remove(QStringLiteral("ORVANTIC_ADMIN_PASSWORD"));
    env.remove(QStringLiteral("ORVANTIC_ADMIN_EMAIL"));
    if (config.action == Action::install && !config.adminEmail.isEmpty())
        env.insert(QStringLiteral("ORVANTIC_ADMIN_PASSWORD"), config.adminPassword);
    if (config.composeProject && !config.composeProject->isEmpty())
        env.insert(QStringLiteral("ORVANTIC_COMPOSE_PROJECT"), *config.composeProject);
    env.insert(QStringLiteral("ORVANTIC_INSTALL_DIR"), config.dir);
    return env;
}

} // namespace InstallScript
