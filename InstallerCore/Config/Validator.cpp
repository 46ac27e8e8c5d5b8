/*
 * Checks a configuration against the rules for its folder, ports, runners, administrator account
 * and project name, and collects the findings in one list instead of stopping at the first. The
 * folder is expanded and checked for every action; the remaining rules apply to an install alone.
 * Nothing is changed on disk: facts about folders come from the FileSystem passed in and facts
 * about ports from the busy callback, so a caller can replace both.
 */
#include "Validator.h"

#include "HomePath.h"
#include "Platform/Platform.h"
#include "PortProbe.h"

#include <QDir>
#include <QRegularExpression>
#include <QTextBoundaryFinder>

#include <sys/stat.h>

namespace Validator {

const QString emailPattern = QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$");

namespace {

const QRegularExpression& emailRegex() {
    // Built once, on first use. The Unicode option widens \s beyond ASCII, so an address holding a
    // no-break space is refused too.
    static const QRegularExpression re(emailPattern, QRegularExpression::UseUnicodePropertiesOption);
    return re;
}

const QRegularExpression& projectRegex() {
    // One leading letter or digit plus up to 62 more characters: 1 to 63 in all, lower case only.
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
    // The finder starts at position 0, so each step closes one cluster: "e" followed by a
    // combining accent counts as 1, and empty text as 0.
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

// A line break, a tab, DEL, any other C0 or C1 control, or a Unicode line or paragraph separator.
bool hasControlCharacter(const QString& text) {
    for (const QChar ch : text) {
        switch (ch.category()) {
        case QChar::Other_Control:
        case QChar::Separator_Line:
        case QChar::Separator_Paragraph:
            return true;
        default:
            break;
        }
    }
    return false;
}

// True when path lies inside folder (both real paths).
bool isInside(const QString& path, const QString& folder) {
    // The root already ends in its separator, so the test below would look for a second slash and
    // miss "/usr".
    if (folder == QLatin1String("/"))
        return path.size() > 1 && path.startsWith(QLatin1Char('/'));
    // The slash test keeps "/usrlocal" from counting as inside "/usr"; comparing the sizes first
    // keeps at() within the text.
    return path.size() > folder.size() && path.startsWith(folder) && path.at(folder.size()) == QLatin1Char('/');
}

bool isOrInside(const QString& path, const QString& folder) {
    return path == folder || isInside(path, folder);
}

// The system folder that holds the real path or is it, named as the platform names it; empty when there is none.
// Of several, the one that holds it most closely.
QString systemFolder(const FileSystem& fm, const QString& real) {
    // These exceptions must come before the search, which would otherwise report the system folder
    // around them. Only what lies inside such a folder is excepted, not the folder itself.
    for (const QString& open : Platform::userFoldersInSystemFolders())
        if (isInside(real, open) || isInside(real, fm.resolvedPath(open)))
            return {};
    QString name;
    qsizetype closest = -1;
    for (const QString& folder : Platform::systemFolders()) {
        // The real path has its links resolved while a listed folder may itself be a link, so both
        // forms are compared. If "/usr" and "/bin" were listed and "/bin" led to "/usr/bin", then
        // "/usr/bin/x" would be reported as "/bin": 8 matching characters beat 4.
        for (const QString& form : {folder, fm.resolvedPath(folder)}) {
            if (isOrInside(real, form) && form.size() > closest) {
                closest = form.size();
                name = folder;
            }
        }
    }
    return name;
}

// Expects a full path. The checks are independent, so one folder can yield several problems for
// the same field.
void checkFolder(QList<Problem>& out, const QString& dir, const FileSystem& fm) {
    if (hasControlCharacter(dir))
        out.append({Problem::Field::dir,
                    QStringLiteral("Klasör adında satır sonu, sekme gibi denetim karakterleri olamaz; bunları silin."),
                    QStringLiteral("The folder's name cannot hold control characters such as a line break or a tab; "
                                   "remove them.")});

    // From here on the resolved path is judged, so a link counts as the folder it leads to.
    const QString real = fm.resolvedPath(dir);
    const QString home = fm.home();
    // The arguments run from home to the chosen folder: with home "/home/ada", both "/home/ada"
    // and "/home" are refused, while "/home/ada/x" passes. Without a full home path only the root
    // is caught here.
    const bool homeOrAbove =
        real == QLatin1String("/") || (home.startsWith(QLatin1Char('/')) && isOrInside(fm.resolvedPath(home), real));
    if (homeOrAbove)
        out.append({Problem::Field::dir,
                    QStringLiteral("Kök klasör, ana klasörünüz ya da onu içeren bir klasör kurulum klasörü olamaz; ana "
                                   "klasörünüzün içinde bir klasör seçin."),
                    QStringLiteral("The root folder, your home folder or a folder that holds it cannot be the "
                                   "installation folder; pick a folder inside your home folder.")});

    if (const QString system = systemFolder(fm, real); !system.isEmpty())
        out.append({Problem::Field::dir,
                    QStringLiteral("Kurulum klasörü bir sistem klasörü (") + system +
                        QStringLiteral(") ya da onun içindeki bir klasör olamaz; ana klasörünüzün içinde bir klasör "
                                       "seçin."),
                    QStringLiteral("The installation folder cannot be a system folder (") + system +
                        QStringLiteral(") or a folder inside one; pick a folder inside your home folder.")});

    // A folder that is not there yet is made by the install, and is ours.
    if (const std::optional<FileSystem::Status> status = fm.status(real)) {
        if (status->owner != fm.user())
            out.append({Problem::Field::dir,
                        QStringLiteral("Bu klasör başka bir kullanıcıya ait; kendi klasörlerinizden birini seçin."),
                        QStringLiteral("This folder belongs to another user; pick one of your own.")});
        // Either write bit is enough: mode 0775 is refused, 0755 passes.
        if (status->mode & (S_IWGRP | S_IWOTH))
            out.append({Problem::Field::dir,
                        QStringLiteral("Bu klasöre başka kullanıcılar da yazabiliyor; yalnızca sizin yazabildiğiniz "
                                       "bir klasör seçin."),
                        QStringLiteral("Other users can write to this folder; pick one only you can write to.")});
    }
}

void checkPort(QList<Problem>& out, Problem::Field field, int value, const std::function<bool(int)>& busy,
               const QSet<int>& ownPorts) {
    const QString n = QString::number(value);
    // An invalid number ends the check, so busy is only asked about ports from 1 to 65535.
    if (value < 1 || value > 65535) {
        out.append({field, QStringLiteral("Geçerli bir port değil: ") + n, QStringLiteral("Not a valid port: ") + n});
        return;
    }
    // A port in ownPorts is accepted without a probe, even when something answers on it.
    if (ownPorts.contains(value))
        return;
    if (busy(value))
        out.append(
            {field, QStringLiteral("Port ") + n + QStringLiteral(" başka bir uygulamada; başka bir port seçin."),
             QStringLiteral("Port ") + n + QStringLiteral(" is used by another application; pick another one.")});
}

} // namespace

QList<Problem> problems(const InstallConfig& c, const std::optional<QString>& confirm,
                        const std::function<bool(int)>& busy, const QSet<int>& ownPorts, const FileSystem& fm) {
    QList<Problem> out;
    // "~" and "~name" count when they expand (the front ends expand them before use); a "~name" naming no user does
    // not.
    const QString dir = HomePath::expanded(c.dir, fm.home());
    if (!dir.startsWith(QLatin1Char('/')))
        out.append({Problem::Field::dir, QStringLiteral("Klasör tam bir yol olmalı."),
                    QStringLiteral("The folder must be a full path.")});
    else
        checkFolder(out, dir, fm);
    // Other actions are judged by their folder alone; their port, account and project settings are
    // not looked at.
    if (c.action != Action::install)
        return out;

    checkPort(out, Problem::Field::port, c.port, busy, ownPorts);
    checkPort(out, Problem::Field::grpcPort, c.grpcPort, busy, ownPorts);
    // Comes on top of the single checks: if both ports are 8470 and it is busy, the list gains
    // three problems.
    if (c.port == c.grpcPort)
        out.append({Problem::Field::grpcPort, QStringLiteral("Web ve runner portu aynı olamaz."),
                    QStringLiteral("The web and runner ports cannot be the same.")});
    // While tower is off, towerPort may hold any value, even one equal to another port.
    if (c.tower) {
        checkPort(out, Problem::Field::towerPort, c.towerPort, busy, ownPorts);
        if (c.towerPort == c.port || c.towerPort == c.grpcPort)
            out.append({Problem::Field::towerPort, QStringLiteral("Redad portu diğer portlardan farklı olmalı."),
                        QStringLiteral("The Redad port must differ from the other ports.")});
    }
    if (c.runners < 1 || c.runners > 64)
        out.append({Problem::Field::runners, QStringLiteral("Runner sayısı 1 ile 64 arasında olmalı."),
                    QStringLiteral("Runners must be between 1 and 64.")});
    // The account is optional, but filling in either half requires both: a password alone fails
    // the address rule, an address alone the length rule.
    if (!c.adminEmail.isEmpty() || !c.adminPassword.isEmpty()) {
        if (!matchesWhole(emailRegex(), c.adminEmail))
            out.append({Problem::Field::adminEmail, QStringLiteral("Geçerli bir e-posta adresi yazın."),
                        QStringLiteral("Enter a valid e-mail address.")});
        if (graphemeCount(c.adminPassword) < 8)
            out.append({Problem::Field::adminPassword, QStringLiteral("Parola en az 8 karakter olmalı."),
                        QStringLiteral("The password must be at least 8 characters.")});
        // An absent confirm skips the comparison; an empty one is compared like any other text.
        if (confirm && *confirm != c.adminPassword)
            out.append({Problem::Field::adminConfirm, QStringLiteral("Parolalar aynı değil."),
                        QStringLiteral("The passwords do not match.")});
    }
    // No name at all is accepted, but a name that is set and empty fails the pattern.
    if (c.composeProject && !matchesWhole(projectRegex(), *c.composeProject))
        out.append({Problem::Field::composeProject, QStringLiteral("Proje adı geçersiz: ") + *c.composeProject,
                    QStringLiteral("Invalid project name: ") + *c.composeProject});
    return out;
}

// Passes no own ports, so a port on which an existing installation is answering is reported as
// busy.
QList<Problem> problems(const InstallConfig& config, const std::optional<QString>& confirm) {
    return problems(config, confirm, PortProbe::isBusy, {});
}

} // namespace Validator
