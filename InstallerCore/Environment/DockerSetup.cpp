/*
 * Builds a bash script that runs Homebrew's install command and reports the outcome, and stores
 * such a text as a private executable file. commandFile only composes text and writeCommandFile
 * only stores what it is given, so the caller joins the two. The brew path enters the script as a
 * comment, inside a double-quoted echo and as a command word, and each place has its own escaping.
 * Storing runs through folder checks, exclusive creation, a write loop and the close; the errno of
 * the first step that fails is returned with an empty path.
 */
#include "Environment/DockerSetup.h"

#include "Environment/DockerLocator.h"
#include "Platform/Platform.h"
#include "Util/Folders.h"
#include "Util/Paths.h"
#include "Util/Text.h"
#include "Util/UniqueFile.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include <unistd.h>

namespace DockerSetup {

namespace {

// A word already quoted for the shell, made safe inside double quotes as well: "$", "`" and '"' are escaped, and
// a backslash only where it would escape the character after it. Ordinary paths pass unchanged.
QString insideDoubleQuotes(const QString& word) {
    QString out;
    out.reserve(word.size());
    for (qsizetype i = 0; i < word.size(); ++i) {
        const QChar c = word[i];
        // NOLINTNEXTLINE(bugprone-branch-clone): the quote characters and a final backslash are escaped for two reasons
        if (c == QLatin1Char('$') || c == QLatin1Char('`') || c == QLatin1Char('"')) {
            out += QLatin1Char('\\');
        } else if (c == QLatin1Char('\\') && i + 1 < word.size()) {
            // Bash keeps a backslash inside double quotes as it is unless one of these characters
            // follows. So \x passes unchanged, while \$ becomes \\\$: the backslash is doubled
            // here and the dollar gets its own on the next turn.
            const QChar next = word[i + 1];
            if (next == QLatin1Char('$') || next == QLatin1Char('`') || next == QLatin1Char('"') ||
                next == QLatin1Char('\\') || next == QLatin1Char('\n'))
                out += QLatin1Char('\\');
        } else if (c == QLatin1Char('\\')) {
            out += QLatin1Char('\\'); // a final backslash would escape the closing text
        }
        out += c;
    }
    return out;
}

// A comment ends at a line break; control characters are shown as "?".
QString forComment(QString text) {
    for (QChar& c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = QLatin1Char('?');
    return text;
}

} // namespace

const QString commandFileStem = QStringLiteral("orvantic-install-docker");
const QString commandFileExtension = QStringLiteral(".command");
// Must stay below the two parts it joins: these constants are initialised in the order of their
// definitions.
const QString commandFileName = commandFileStem + commandFileExtension;

const QStringList& brewArgs() {
    static const QStringList args = {QStringLiteral("install"), QStringLiteral("--cask"), QStringLiteral("docker")};
    return args;
}

QString commandFile(const QString& brew, Lang lang) {
    // Quoted once to serve as the command word; the echo line passes this quoted form through
    // insideDoubleQuotes as well, so that it prints the command as it would be typed.
    const QString q = Text::shellQuote(brew);
    const QString a = brewArgs().join(QLatin1Char(' '));
    const QString page = DockerLocator::downloadPage().toString();
    // title, success and failure go between double quotes in the script without escaping, so a
    // changed text or page address must not bring in a double quote, a dollar, a backquote or a
    // backslash. An apostrophe is harmless there.
    const QString title = lang.t(QStringLiteral("Docker Desktop Homebrew ile kuruluyor"),
                                 QStringLiteral("Installing Docker Desktop with Homebrew"));
    const QString success = lang.t(
        QStringLiteral("Docker Desktop kuruldu ve açılıyor. İlk açılışta sözleşmeyi kabul edin; sonra bu pencereyi "
                       "kapatıp kurulum sihirbazına dönün."),
        QStringLiteral("Docker Desktop is installed and starting. Accept its agreement on the first start; then close "
                       "this window and go back to the setup wizard."));
    const QString failure =
        lang.t(QStringLiteral("HATA: Docker Desktop kurulamadı. Çözüm: ") + page +
                   QStringLiteral(" adresinden indirip kurun, sonra sihirbazda Yeniden dene'ye basın."),
               QStringLiteral("ERROR: Docker Desktop could not be installed. Fix: download it from ") + page +
                   QStringLiteral(", install it, then press Retry in the wizard."));

    // The install command is itself the condition of the if, so its exit status picks the branch
    // and Docker Desktop is opened only after a successful install.
    const QStringList lines = {
        QStringLiteral("#!/bin/bash"),
        QStringLiteral("# Orvantic: Docker Desktop with Homebrew (") + forComment(brew) + QLatin1Char(' ') + a +
            QLatin1Char(')'),
        QStringLiteral("echo \"==> ") + title + QStringLiteral(": ") + insideDoubleQuotes(q) + QLatin1Char(' ') + a +
            QLatin1Char('"'),
        QStringLiteral("if ") + q + QLatin1Char(' ') + a + QStringLiteral("; then"),
        QStringLiteral("  open -a Docker"),
        QStringLiteral("  echo"),
        QStringLiteral("  echo \"") + success + QLatin1Char('"'),
        QStringLiteral("else"),
        QStringLiteral("  echo"),
        QStringLiteral("  echo \"") + failure + QLatin1Char('"'),
        QStringLiteral("fi"),
    };
    return lines.join(QLatin1Char('\n'));
}

QString licenseNote(Lang lang) {
    return lang.t(QStringLiteral("Not: Docker Desktop, 250'den fazla çalışanı ya da yıllık 10 milyon dolardan fazla "
                                 "geliri olan şirketlerde ücretli Docker aboneliği ister."),
                  QStringLiteral("Note: Docker Desktop needs a paid Docker subscription in companies with more than "
                                 "250 employees or more than USD 10 million a year in revenue."));
}

QString commandFileDir() {
    // canonicalFilePath gives an empty string for a folder that does not exist. For a real path of
    // /private/tmp and user 501 the result is /private/tmp/orvantic-installer-501.
    const QString temp = QFileInfo(Platform::userTempDir()).canonicalFilePath();
    if (temp.isEmpty())
        return {};
    // Where the temporary folder is shared by every user (as /tmp is), the user's number keeps the name apart.
    return Paths::join(temp, QStringLiteral("orvantic-installer-") + QString::number(::geteuid()));
}

Written writeCommandFile(const QString& text) {
    Written result;
    const QString dir = commandFileDir();
    if (dir.isEmpty()) {
        result.error = ENOENT;
        return result;
    }
    // The folders above are checked first, so makePrivate does not run below a path that failed;
    // either errno is returned before any file is created.
    if ((result.error = Folders::checkUnchangeable(QFileInfo(dir).path())) != 0 ||
        (result.error = Folders::makePrivate(dir)) != 0)
        return result;
    UniqueFile::Created made = UniqueFile::create(dir, commandFileStem, commandFileExtension, 0700);
    if (!made.ok()) {
        result.error = made.error;
        return result;
    }
    const QByteArray bytes = text.toUtf8();
    qsizetype done = 0;
    // write may take fewer bytes than offered, so done advances by what was taken: if 600 of 1000
    // bytes go out, the next call offers the last 400.
    while (done < bytes.size()) {
        const ssize_t n = ::write(made.fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        // A return of 0 sets no errno, so EIO stands in for it; going on would risk looping
        // without progress.
        if (n <= 0) {
            result.error = n < 0 ? errno : EIO;
            break;
        }
        done += n;
    }
    // close can report a write error that was held back until then, so its result counts too, but
    // it does not replace an error from the loop.
    if (::close(made.fd) != 0 && result.error == 0 && errno != EINTR)
        result.error = errno;
    if (result.error != 0) {
        ::unlink(QFile::encodeName(made.path).constData()); // the half-written file we made just now
        return result;
    }
    // Set only once the whole text is written and closed, because ok() looks at the path alone.
    result.path = made.path;
    return result;
}

} // namespace DockerSetup
