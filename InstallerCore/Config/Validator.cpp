/*
 * Checks a configuration rule by rule and collects the findings, each in Turkish and English,
 * instead of stopping at the first. The folder is checked for every action; the remaining rules
 * apply to an install only. The port probe is passed in as a function, so a caller can replace it.
 * The configuration itself is not changed: a tilde is expanded for the check alone.
 */
#include "Validator.h"

#include "HomePath.h"
#include "PortProbe.h"

#include <QRegularExpression>
#include <QTextBoundaryFinder>

namespace Validator {

const QString emailPattern = QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$");

namespace {

// Built on first use and then shared. The Unicode option makes \s cover spaces beyond ASCII, so an
// address containing an em space is refused.
const QRegularExpression& emailRegex() {
    static const QRegularExpression re(emailPattern, QRegularExpression::UseUnicodePropertiesOption);
    return re;
}

const QRegularExpression& projectRegex() {
    // One leading letter or digit plus up to 62 more characters allows a length of 1 to 63.
    static const QRegularExpression re(QStringLiteral("^[a-z0-9][a-z0-9_-]{0,62}$"));
    return re;
}

// A regular expression's "$" also matches before a final line feed; these checks need the whole text.
bool matchesWhole(const QRegularExpression& re, const QString& text) {
    return re.match(text).hasMatch() && !text.endsWith(QLatin1Char('\n'));
}

// User-perceived characters (grapheme clusters), not bytes or UTF-16 units.
int graphemeCount(const QString& text) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    // The finder starts at 0, so only the ends of characters are counted: "abc" stops at 1, 2 and
    // 3, and an empty text gives 0.
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

// "~" and "~name" count when they expand (the front ends expand them before use); a "~name" naming no user does not.
bool isAbsolute(const QString& dir) {
    return HomePath::expanded(dir).startsWith(QLatin1Char('/'));
}

void checkPort(QList<Problem>& out, Problem::Field field, int value, const std::function<bool(int)>& busy,
               const QSet<int>& ownPorts) {
    const QString n = QString::number(value);
    // A number outside the range is reported and never reaches the probe.
    if (value < 1 || value > 65535) {
        out.append({field, QStringLiteral("Geçerli bir port değil: ") + n, QStringLiteral("Not a valid port: ") + n});
        return;
    }
    // These ports are accepted without asking busy, so one that is already in use raises no
    // problem.
    if (ownPorts.contains(value))
        return;
    if (busy(value))
        out.append(
            {field, QStringLiteral("Port ") + n + QStringLiteral(" başka bir uygulamada; başka bir port seçin."),
             QStringLiteral("Port ") + n + QStringLiteral(" is used by another application; pick another one.")});
}

} // namespace

QList<Problem> problems(const InstallConfig& c, const std::optional<QString>& confirm,
                        const std::function<bool(int)>& busy, const QSet<int>& ownPorts) {
    QList<Problem> out;
    if (!isAbsolute(c.dir))
        out.append({Problem::Field::dir, QStringLiteral("Klasör tam bir yol olmalı."),
                    QStringLiteral("The folder must be a full path.")});
    if (c.action != Action::install)
        return out;

    checkPort(out, Problem::Field::port, c.port, busy, ownPorts);
    checkPort(out, Problem::Field::grpcPort, c.grpcPort, busy, ownPorts);
    // Compared even when a port has already failed above, so grpcPort can carry two problems at
    // once.
    if (c.port == c.grpcPort)
        out.append({Problem::Field::grpcPort, QStringLiteral("Web ve runner portu aynı olamaz."),
                    QStringLiteral("The web and runner ports cannot be the same.")});
    if (c.tower) {
        checkPort(out, Problem::Field::towerPort, c.towerPort, busy, ownPorts);
        if (c.towerPort == c.port || c.towerPort == c.grpcPort)
            out.append({Problem::Field::towerPort, QStringLiteral("Redad portu diğer portlardan farklı olmalı."),
                        QStringLiteral("The Redad port must differ from the other ports.")});
    }
    if (c.runners < 1 || c.runners > 64)
        out.append({Problem::Field::runners, QStringLiteral("Runner sayısı 1 ile 64 arasında olmalı."),
                    QStringLiteral("Runners must be between 1 and 64.")});
    // An e-mail address or a password alone brings in all the admin checks, so the missing half is
    // reported. With both empty, confirm is not compared either.
    if (!c.adminEmail.isEmpty() || !c.adminPassword.isEmpty()) {
        if (!matchesWhole(emailRegex(), c.adminEmail))
            out.append({Problem::Field::adminEmail, QStringLiteral("Geçerli bir e-posta adresi yazın."),
                        QStringLiteral("Enter a valid e-mail address.")});
        if (graphemeCount(c.adminPassword) < 8)
            out.append({Problem::Field::adminPassword, QStringLiteral("Parola en az 8 karakter olmalı."),
                        QStringLiteral("The password must be at least 8 characters.")});
        if (confirm && *confirm != c.adminPassword)
            out.append({Problem::Field::adminConfirm, QStringLiteral("Parolalar aynı değil."),
                        QStringLiteral("The passwords do not match.")});
    }
    // An unset name passes, but one that is set and empty fails, as the pattern needs at least one
    // character.
    if (c.composeProject && !matchesWhole(projectRegex(), *c.composeProject))
        out.append({Problem::Field::composeProject, QStringLiteral("Proje adı geçersiz: ") + *c.composeProject,
                    QStringLiteral("Invalid project name: ") + *c.composeProject});
    return out;
}

QList<Problem> problems(const InstallConfig& config, const std::optional<QString>& confirm) {
    return problems(config, confirm, PortProbe::isBusy, {});
}

} // namespace Validator
