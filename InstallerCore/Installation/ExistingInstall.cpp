/*
 * Recognises an installation by its .env file and reads its settings back from there. A non-empty
 * secret key is the deciding test; the steps after it only fill in fields, so a missing VERSION or
 * port does not reject the folder.
 */
#include "ExistingInstall.h"

#include "EnvFile.h"
#include "Util/Integer.h"
#include "Util/Paths.h"

#include <QFile>

QString ExistingInstall::envPath(const QString& dir) {
    return Paths::join(dir, QStringLiteral("deploy/docker/.env"));
}

std::optional<ExistingInstall> ExistingInstall::detect(const QString& dir, const FileSystem& fm) {
    const std::optional<QByteArray> bytes = fm.read(envPath(dir));
    if (!bytes)
        return std::nullopt;
    const QMap<QString, QString> env = EnvFile::parse(QString::fromUtf8(*bytes));
    if (env.value(QStringLiteral("ORVANTIC_SECRET_KEY")).isEmpty())
        return std::nullopt;

    ExistingInstall found;
    found.dir = dir;
    if (const auto version = fm.read(Paths::join(dir, QStringLiteral("VERSION"))))
        found.version = QString::fromUtf8(*version).trimmed();
    const auto image = env.constFind(QStringLiteral("ORVANTIC_IMAGE"));
    if (image != env.constEnd()) {
        // A last colon with a slash after it belongs to a registry's port, not to a tag:
        // localhost:5000/app keeps the VERSION text, while localhost:5000/app:1.4 gives 1.4.
        const qsizetype colon = image->lastIndexOf(QLatin1Char(':'));
        if (colon >= 0 && !image->mid(colon).contains(QLatin1Char('/')))
            found.version = image->mid(colon + 1);
    }
    found.port = Integer::parseInt(env.value(QStringLiteral("ORVANTIC_PORT"))).value_or(Product::webPort);
    found.grpcPort = Integer::parseInt(env.value(QStringLiteral("ORVANTIC_GRPC_PORT"))).value_or(Product::grpcPort);
    found.setupCode = env.value(QStringLiteral("ORVANTIC_SETUP_CODE"));
    const QString project = env.value(QStringLiteral("ORVANTIC_COMPOSE_PROJECT"));
    // Testing for empty covers a key without a value as well as a missing key, which a default
    // passed to value() would not.
    found.composeProject = project.isEmpty() ? Product::defaultComposeProject() : project;
    return found;
}

QString ExistingInstall::readSetupCode(const QString& dir, const FileSystem& fm) {
    const std::optional<QByteArray> bytes = fm.read(envPath(dir));
    if (!bytes)
        return {};
    return EnvFile::parse(QString::fromUtf8(*bytes)).value(QStringLiteral("ORVANTIC_SETUP_CODE"));
}
