/*
 * Recognises an installation by its settings file and collects what later steps need from it:
 * version, ports, setup code and compose project. Both readers find the file through envPath() and
 * parse it with EnvFile. detect() reads through the file system it is given, while readSetupCode()
 * uses the standard one.
 */
#include "ExistingInstall.h"

#include "EnvFile.h"

#include <QFile>

#include <limits>

namespace {

QString join(const QString& dir, const QString& relative) {
    QString base = dir;
    // Stops at one character, so "/" stays the root and "/opt/x//" becomes "/opt/x".
    while (base.size() > 1 && base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base == QLatin1String("/") ? base + relative : base + QLatin1Char('/') + relative;
}

// An optional sign, then ASCII digits only, within 64 bits; and a port must fit an int.
std::optional<int> readInteger(const QString& text) {
    QStringView digits = text;
    if (digits.startsWith(QLatin1Char('+')) || digits.startsWith(QLatin1Char('-')))
        digits = digits.mid(1);
    if (digits.isEmpty())
        return std::nullopt;
    // Checked by hand because toLongLong also accepts surrounding white space.
    for (QChar c : digits)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    bool ok = false;
    const qlonglong value = (text.startsWith(QLatin1Char('+')) ? text.mid(1) : text).toLongLong(&ok);
    if (!ok || value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(value);
}

} // namespace

QString ExistingInstall::envPath(const QString& dir) {
    return join(dir, QStringLiteral("deploy/docker/.env"));
}

std::optional<ExistingInstall> ExistingInstall::detect(const QString& dir, const FileSystem& fm) {
    const std::optional<QByteArray> bytes = fm.read(envPath(dir));
    if (!bytes)
        return std::nullopt;
    const QMap<QString, QString> env = EnvFile::parse(QString::fromUtf8(*bytes));
    // A missing key reads as an empty value, so either way the folder holds no installation.
    if (env.value(QStringLiteral("ORVANTIC_SECRET_KEY")).isEmpty())
        return std::nullopt;

    ExistingInstall found;
    found.dir = dir;
    if (const auto version = fm.read(join(dir, QStringLiteral("VERSION"))))
        found.version = QString::fromUtf8(*version).trimmed();
    const auto image = env.constFind(QStringLiteral("ORVANTIC_IMAGE"));
    if (image != env.constEnd()) {
        const qsizetype colon = image->lastIndexOf(QLatin1Char(':'));
        // A "/" after the last colon means the colon belongs to a registry's port.
        // "host:5000/app:1.2" gives version "1.2"; "host:5000/app" has no tag and leaves what the
        // VERSION file said.
        if (colon >= 0 && !image->mid(colon).contains(QLatin1Char('/')))
            found.version = image->mid(colon + 1);
    }
    // A missing, empty or unreadable number falls back to the default port.
    found.port = readInteger(env.value(QStringLiteral("ORVANTIC_PORT"))).value_or(8470);
    found.grpcPort = readInteger(env.value(QStringLiteral("ORVANTIC_GRPC_PORT"))).value_or(8471);
    found.setupCode = env.value(QStringLiteral("ORVANTIC_SETUP_CODE"));
    const QString project = env.value(QStringLiteral("ORVANTIC_COMPOSE_PROJECT"));
    found.composeProject = project.isEmpty() ? QStringLiteral("orvantic") : project;
    return found;
}

QString ExistingInstall::readSetupCode(const QString& dir) {
    // Asks for no secret key, unlike detect(): an empty answer means no readable file or no code
    // in it.
    const std::optional<QByteArray> bytes = FileSystem::standard().read(envPath(dir));
    if (!bytes)
        return {};
    return EnvFile::parse(QString::fromUtf8(*bytes)).value(QStringLiteral("ORVANTIC_SETUP_CODE"));
}
