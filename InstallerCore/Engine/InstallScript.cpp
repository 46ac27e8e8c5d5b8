/*
 * Turns an InstallConfig into what starting a payload script takes: its path, arguments and
 * environment, plus a line to display. arguments() yields raw words and only commandLine() quotes
 * them, so the list can go to a process directly, without a shell. The administrator's e-mail is
 * an argument, but the password goes into the environment alone, which keeps it out of the
 * displayed line.
 */
#include "InstallScript.h"

#include "Environment/DockerLocator.h"
#include "Util/Paths.h"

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
    // Only a fresh install passes these settings; the other actions that get here send at most a
    // version and an image.
    if (c.action == Action::install) {
        const auto onOff = [](bool b) { return b ? QStringLiteral("on") : QStringLiteral("off"); };
        args << QStringLiteral("--port") << QString::number(c.port);
        args << QStringLiteral("--grpc-port") << QString::number(c.grpcPort);
        args << QStringLiteral("--runners") << QString::number(c.runners);
        args << (c.demo ? QStringLiteral("--with-demo") : QStringLiteral("--no-demo"));
        args << QStringLiteral("--tower") << onOff(c.tower);
        args << QStringLiteral("--updater") << onOff(c.updater);
        // The port is named only with the tower on and a number other than 4318: 4400 adds
        // "--tower-port 4400", 4318 adds nothing.
        if (c.tower && c.towerPort != 4318)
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

QString shellQuote(const QString& word) {
    // The "+" makes an empty word fail the match, so it comes out as '' and keeps its place in the
    // line.
    static const QRegularExpression safe(QStringLiteral("^[A-Za-z0-9_./:@%+=,-]+$"));
    if (safe.match(word).hasMatch())
        return word;
    QString quoted = word;
    // Nothing can be escaped inside single quotes, so each quote closes the string, adds an
    // escaped quote and reopens it: it's becomes 'it'\''s'.
    quoted.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

QString scriptPath(const InstallConfig& config) {
    return Paths::join(config.dir, script(config.action));
}

QString commandLine(const InstallConfig& config) {
    QStringList words = {shellQuote(scriptPath(config))};
    for (const QString& arg : arguments(config))
        words << shellQuote(arg);
    return words.join(QLatin1Char(' '));
}

QMap<QString, QString> environment(const InstallConfig& config, const QMap<QString, QString>& base,
                                   const QString& home) {
    QMap<QString, QString> env = base;
    const auto path = base.constFind(QStringLiteral("PATH"));
    // A base without PATH is passed on as absent, not as an empty string, so searchPath() can tell
    // the two apart.
    env.insert(QStringLiteral("PATH"),
               DockerLocator::searchPath(home, path == base.constEnd() ? std::nullopt : std::optional(*path)));
    if (!base.contains(QStringLiteral("HOME")))
        env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("ORVANTIC_LANG"), config.uiLang.rawValue());
    env.remove(QStringLiteral("ORVANTIC_LANG_AUTO"));
    env.insert(QStringLiteral("NO_COLOR"), QStringLiteral("1"));
    env.insert(QStringLiteral("ORVANTIC_REPORT"), QStringLiteral("off"));
    // Credentials inherited from base are dropped first, so the script sees a password only when
    // an install names an administrator.
    env.remove(QStringLiteral("ORVANTIC_ADMIN_PASSWORD"));
    env.remove(QStringLiteral("ORVANTIC_ADMIN_EMAIL"));
    if (config.action == Action::install && !config.adminEmail.isEmpty())
        env.insert(QStringLiteral("ORVANTIC_ADMIN_PASSWORD"), config.adminPassword);
    // Without a project in the config, a value inherited from base stays in force.
    if (config.composeProject && !config.composeProject->isEmpty())
        env.insert(QStringLiteral("ORVANTIC_COMPOSE_PROJECT"), *config.composeProject);
    return env;
}

} // namespace InstallScript
