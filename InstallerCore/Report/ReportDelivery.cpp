// How a failure report leaves the Mac: a private file, an HTTPS request, or an e-mail the user writes.
#include "Report/ReportDelivery.h"

#include "Util/AtomicFile.h"
#include "Util/Diagnostics.h"
#include "Util/Folders.h"
#include "Util/UniqueFile.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

#include <cerrno>
#include <climits>
#include <cmath>
#include <memory>

#include <unistd.h>

namespace Report {

namespace {

// Where reports go and whom users write to, per interface language.
struct Contact {
    // Both strings are read back with fromLatin1, so an address outside ASCII would come out
    // garbled.
    const char* endpoint;
    const char* email;
};
constexpr Contact turkishContact{"https://reports.orvantic.com.tr/api/install-report", "destek@orvantic.com.tr"};
constexpr Contact englishContact{"https://reports.orvantic.com/api/install-report", "support@orvantic.com"};

// Any language but tr gets the English contact, so a new language works without an entry of its
// own.
const Contact& contact(Lang lang) {
    return lang == Lang::tr ? turkishContact : englishContact;
}

// Answers bigger than this are not a report number.
constexpr qint64 maxAnswerBytes = qint64(64) * 1024;

// A cookie jar that neither keeps nor sends anything.
class NoCookies : public QNetworkCookieJar {
public:
    using QNetworkCookieJar::QNetworkCookieJar;
    QList<QNetworkCookie> cookiesForUrl(const QUrl&) const override { return {}; }
    bool setCookiesFromUrl(const QList<QNetworkCookie>&, const QUrl&) override { return false; }
};

[[noreturn]] void fail(const QString& what, const QString& path, int error) {
    throw WriteError(QStringLiteral("%1 %2: %3").arg(what, path, Diagnostics::errorText(error)).toStdString());
}

// A file name can only name a file inside the folder.
QString safeNamePart(QString text) {
    // A product "a/b" becomes "a_b"; left alone, the slash would point into a subfolder. A NUL
    // would end the name early once it reaches the C file calls.
    text.replace(QLatin1Char('/'), QLatin1Char('_'));
    text.replace(QChar(0), QLatin1Char('_'));
    return text;
}

// Turns a finished reply into the report number; every kind of failure gives the same absent
// value, so callers cannot tell a time-out from a bad answer.
std::optional<QString> reportNumber(QNetworkReply* reply) {
    if (reply->error() != QNetworkReply::NoError)
        return std::nullopt;
    // Other success codes such as 201 or 204 count as not delivered too.
    if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200)
        return std::nullopt;
    // One byte past the limit is asked for, so an answer of exactly 65536 bytes passes while a
    // longer one is recognised without being read whole.
    const QByteArray body = reply->read(maxAnswerBytes + 1);
    if (body.size() > maxAnswerBytes)
        return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonValue id = doc.object().value(QLatin1String("id"));
    // {"id":"A17"} gives A17, but a numeric id such as {"id":17} is refused, as is an empty
    // string.
    if (!id.isString() || id.toString().isEmpty())
        return std::nullopt;
    return id.toString();
}

// A report holds paths, versions and log lines: in the clear it may only travel to this machine.
bool loopback(const QString& host) {
    return host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 || QHostAddress(host).isLoopback();
}

} // namespace

QString write(const Fields& fields, const QString& dir, const QDateTime& now) {
    // An empty dir is refused here because QDir would take it for the current directory.
    if (const int error = dir.isEmpty() ? ENOENT : Folders::makeWithParents(dir, 0777))
        fail(QStringLiteral("cannot create the folder"), dir, error);

    // The C locale keeps the digits ASCII whatever the user's region, so the names sort by local
    // time.
    const QString stamp = QLocale::c().toString(now.toLocalTime(), QStringLiteral("yyyyMMdd-HHmmss"));
    const QString stem = safeNamePart(fields.product) + QStringLiteral("-install-report-") + stamp;

    // The name is taken exclusively, so an older report of the same second is never replaced: the new one gets a
    // suffix. Until the report is whole the name holds an empty private file, never a part of the report; the file
    // that takes its place is owner-only from its first byte too.
    const UniqueFile::Created name = UniqueFile::create(QDir(dir).absolutePath(), stem, QStringLiteral(".json"), 0600);
    if (!name.ok())
        fail(QStringLiteral("cannot create"), QDir(dir).absoluteFilePath(stem + QStringLiteral(".json")), name.error);
    ::close(name.fd);
    // The e-mail argument is empty, so json leaves that member out of the saved file.
    const QString error = AtomicFile::write(name.path, json(fields, QString()).toUtf8(),
                                            QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (!error.isEmpty()) {
        // Removes the empty file that reserved the name, so a failed write leaves no blank report
        // behind.
        QFile::remove(name.path);
        throw WriteError(QStringLiteral("cannot write %1: %2").arg(name.path, error).toStdString());
    }
    return name.path;
}

QUrl endpoint(Lang lang, const QMap<QString, QString>& env) {
    const QString override = env.value(QStringLiteral("ORVANTIC_REPORT_URL")).trimmed();
    if (!override.isEmpty()) {
        QUrl url(override, QUrl::StrictMode);
        const QString scheme = url.scheme().toLower();
        const bool secure = scheme == QLatin1String("https");
        const bool plainToThisMachine = scheme == QLatin1String("http") && loopback(url.host());
        if (url.isValid() && !url.host().isEmpty() && (secure || plainToThisMachine))
            return url;
        qCWarning(lcReport, "ORVANTIC_REPORT_URL is not an https address (nor plain http to this machine): ignored");
    }
    return QUrl(QString::fromLatin1(contact(lang).endpoint));
}

QString supportEmail(Lang lang) {
    return QString::fromLatin1(contact(lang).email);
}

void send(const QString& body, const QUrl& url, double timeoutSeconds, std::function<void(std::optional<QString>)> done,
          QObject* context) {
    // Rounding up keeps short times above zero: 2.5 s gives 2500 ms and 0.0004 s gives 1 ms. NaN
    // and infinity become 0 and then 1 ms, while 3000000 s is capped at INT_MAX.
    const double ms = std::isfinite(timeoutSeconds) ? std::ceil(timeoutSeconds * 1000.0) : 0.0;
    const int timeoutMs = int(std::clamp(ms, 1.0, double(INT_MAX)));

    // A manager of its own per request: no cookies, no cache, no credentials outlive it.
    auto* manager = new QNetworkAccessManager();
    manager->setCookieJar(new NoCookies(manager));
    // Redirects may go from http to https but not back, so a report sent over https is not passed
    // on in plain text.
    manager->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);

    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json; charset=utf-8"));
    request.setTransferTimeout(timeoutMs);
    request.setMaximumRedirectsAllowed(5);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);

    // The reply is a child of the manager, as are the jar and the timer, so deleting the manager
    // frees the whole exchange.
    QNetworkReply* reply = manager->post(request, body.toUtf8());

    // The deadline holds for the whole exchange, also when data trickles in slowly enough to keep the transfer
    // time-out from firing.
    auto* deadline = new QTimer(manager);
    deadline->setSingleShot(true);
    // Aborting makes the reply emit finished with an error, so a time-out reaches done through the
    // same handler as any other failure.
    QObject::connect(deadline, &QTimer::timeout, reply, &QNetworkReply::abort);
    deadline->start(timeoutMs);

    // Stops an oversized answer while it is still arriving; reportNumber checks the size again on
    // what was received.
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
        if (received > maxAnswerBytes)
            reply->abort();
    });

    // A null guard alone is ambiguous: it could mean that no context was given or that the context
    // has died. This flag separates the two, so a call without a context still gets its answer.
    const bool watched = context != nullptr;
    QPointer<QObject> guard(context);
    if (context)
        QObject::connect(context, &QObject::destroyed, reply, &QNetworkReply::abort);

    // Shared with the handler so that done runs at most once, even if finished were signalled
    // again.
    auto finished = std::make_shared<bool>(false);
    QObject::connect(reply, &QNetworkReply::finished, manager,
                     [manager, reply, deadline, finished, done = std::move(done), watched, guard] {
                         if (std::exchange(*finished, true))
                             return;
                         deadline->stop();
                         const std::optional<QString> id = reportNumber(reply);
                         // Deletion waits for the event loop because the reply is still emitting
                         // its signal here. It is scheduled before the early return below, so a
                         // cancelled delivery is freed as well.
                         manager->deleteLater();
                         // QPointer is cleared before destroyed is emitted, so when the context's
                         // destruction aborts the reply, guard is already null and done is not
                         // called into a dying object.
                         if (watched && guard.isNull())
                             return;
                         if (done)
                             done(id);
                     });
}

// path is used only when there is no number; the user is then asked to mail that file, so it has
// to be written beforehand.
QString resultText(const std::optional<QString>& id, Lang lang, const QString& path) {
    const QString mail = supportEmail(lang);
    if (id)
        return lang.t(QStringLiteral("Rapor numaranız: "), QStringLiteral("Your report number: ")) + *id +
               QStringLiteral("; ") + mail;
    return lang == Lang::tr ? QStringLiteral("Rapor gönderilemedi. Hata kodunu ve şu dosyayı ") + mail +
                                  QStringLiteral(" adresine e-postayla gönderin: ") + path
                            : QStringLiteral("The report could not be sent. E-mail the error code and this file to ") +
                                  mail + QStringLiteral(": ") + path;
}

// The removal promised here happens in make, which redacts the step, the message and the log; json
// and send remove nothing, so the body has to be built from the fields make returns.
QString question(Lang lang) {
    return lang.t(QStringLiteral("Bu hatayı destek ekibine göndereyim mi? Hata kodu, adım ve log'un son kısmı gider; "
                                 "parola ve anahtarlar silinir."),
                  QStringLiteral("Send this error to the support team? The error code, the step and the end of the "
                                 "log are sent; passwords and keys are removed."));
}

} // namespace Report
