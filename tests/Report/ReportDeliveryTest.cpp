/*
 * Checks a report's way out: written as a private file, addressed to an endpoint, described to the
 * user in two languages, and posted over HTTP. The file tests pass a fixed time so that they can
 * predict names. The upload tests post to local test servers and share two helpers: `startSend`
 * starts an upload and returns a record that the callback fills in later, and `sendAndWait` also
 * waits for that answer. Tests about time-outs and cancelling use `startSend` directly, because
 * they must act or look while the upload is still open.
 */
#include "Report/ReportDelivery.h"

#include "HttpTestServer.h"
#include "Platform/Platform.h"
#include "TestSupport.h"

#include <QDir>
#include <QPointer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

#include <sys/stat.h>

namespace {

using TestSupport::fileMode;
using TestSupport::readFile;
using TestSupport::u8;

// ---- The file ----------------------------------------------------------------------------------------------------

Report::Fields fields(const QString& version) {
    // Only the version differs between callers, which is enough to make the JSON differ and to
    // tell which of two written files holds which report.
    Report::Fields f;
    f.version = version;
    f.code = QStringLiteral("OV-1.3.0-L1191");
    f.message = QStringLiteral("Port busy");
    return f;
}

// Its digits reappear in the file names as 20240102-030405.
const QDateTime when(QDate(2024, 1, 2), QTime(3, 4, 5));

TEST(ReportWrite, PrivateFileNamedAfterTheTimeWithoutEmail) {
    QTemporaryDir tmp;
    // Neither folder exists yet, so the write has to create the whole path.
    const QString dir = tmp.path() + QStringLiteral("/logs/nested");
    const QString path = Report::write(fields(QStringLiteral("1.3.0")), dir, when);
    EXPECT_EQ(path, dir + QStringLiteral("/orvantic-install-report-20240102-030405.json"));
    EXPECT_EQ(fileMode(path), 0600);
    const QByteArray content = readFile(path);
    // A null e-mail must leave the key out altogether, not write it with an empty value.
    EXPECT_EQ(content, Report::json(fields(QStringLiteral("1.3.0")), QString()).toUtf8());
    EXPECT_FALSE(content.contains("\"email\""));
    // Hidden files are listed too, so a leftover temporary file with a leading dot would also fail
    // this.
    EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(path).fileName()});
}

TEST(ReportWrite, NeverReplacesAFileOfTheSameSecondWhateverTheUmask) {
    // Reports of the same second (an older file, a folder that holds the name) are kept: a new one gets a suffix.
    for (mode_t mask : {mode_t(022), mode_t(0), mode_t(077), mode_t(0277)}) {
        // A fresh folder for each mask, so the suffixes start again from the same state.
        QTemporaryDir tmp;
        const QString stem = tmp.path() + QStringLiteral("/orvantic-install-report-20240102-030405");
        const QString path = stem + QStringLiteral(".json");
        TestSupport::writeFile(path, "old and readable by everyone", 0644);
        // Here the -2 name is taken by a folder that isn't empty. Looking only for regular files
        // would wrongly find that name free.
        QDir().mkpath(stem + QStringLiteral("-2.json/inside"));

        // The umask belongs to the whole process, so it is changed only around the two writes and
        // put back before the checks. Mask 0277 is the hard case: a file created with 0600 would
        // end up as 0400, so the expected 0600 can't come from the creation mode alone.
        const mode_t old = ::umask(mask);
        const QString first = Report::write(fields(QStringLiteral("1.0")), tmp.path(), when);
        const QString second = Report::write(fields(QStringLiteral("2.0")), tmp.path(), when);
        ::umask(old);

        // The plain name is a file and -2 a folder, so the first write gets -3. That file then
        // takes its name, and the second write gets -4.
        EXPECT_EQ(first, stem + QStringLiteral("-3.json"));
        EXPECT_EQ(second, stem + QStringLiteral("-4.json"));
        EXPECT_EQ(readFile(path), "old and readable by everyone");
        EXPECT_EQ(fileMode(path), 0644);
        for (const QString& written : {first, second})
            EXPECT_EQ(fileMode(written), 0600) << "umask " << mask;
        // The versions differ, so these two checks also show that the second report did not land
        // in the first one's file.
        EXPECT_EQ(readFile(first), Report::json(fields(QStringLiteral("1.0")), QString()).toUtf8());
        EXPECT_EQ(readFile(second), Report::json(fields(QStringLiteral("2.0")), QString()).toUtf8());
        // The three are the old file and the two new reports; the -2 folder is not counted, as
        // only files are listed.
        EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden).size(), 3); // no temporary file left
    }
}

TEST(ReportWrite, ThrowsWhenTheFileCannotBeMade) {
    QTemporaryDir tmp;
    TestSupport::writeFile(tmp.path() + QStringLiteral("/plain-file"), "x");
    // No folder at all, a file where the folder should be, and a folder that would have to be
    // created below a file. None of these depends on permission bits, so they also fail for root.
    const QString dirs[] = {
        QString(),
        tmp.path() + QStringLiteral("/plain-file"),
        tmp.path() + QStringLiteral("/plain-file/sub"),
    };
    for (const QString& dir : dirs)
        EXPECT_THROW(Report::write(fields(QStringLiteral("1.0")), dir, when), Report::WriteError) << dir.toStdString();
}

// ---- Endpoint and texts -------------------------------------------------------------------------------------------

TEST(ReportEndpoint, OverrideOnlyWhenItIsAUsableUrl) {
    const QUrl tr = Report::endpoint(Lang::tr, {});
    const QUrl en = Report::endpoint(Lang::en, {});
    for (const QUrl& url : {tr, en}) {
        EXPECT_EQ(url.scheme(), QStringLiteral("https"));
        EXPECT_EQ(url.path(), QStringLiteral("/api/install-report"));
        EXPECT_FALSE(url.host().isEmpty());
    }
    EXPECT_NE(tr, en);

    // An unusable value is no error: the language's built-in address is used instead. With https
    // any host will do, with http only the loopback names. localhost.example.com merely begins
    // like one, so the host has to be compared as a whole.
    const struct {
        const char* value;
        bool used;
    } cases[] = {
        {"http://127.0.0.1:8080/api/install-report", true},
        {"http://localhost:8080/api/install-report", true},
        {"http://[::1]:8080/api/install-report", true},
        {"https://reports.example.com/x", true},
        {"https://203.0.113.7/x", true},
        // In the clear only to this machine: a report holds paths, versions and log lines.
        {"http://reports.example.com/x", false},
        {"http://203.0.113.7:8080/x", false},
        {"http://localhost.example.com/x", false},
        {"", false},
        {"   ", false},
        {"not a url", false},
        {"file:///tmp/report", false},
        {"https://", false},
        {"/api/install-report", false},
    };
    for (const auto& c : cases) {
        // The unrelated variable makes sure that the value is looked up by its name.
        const QMap<QString, QString> env = {{QStringLiteral("ORVANTIC_REPORT_URL"), u8(c.value)},
                                            {QStringLiteral("OTHER"), QStringLiteral("x")}};
        for (Lang lang : {Lang(Lang::tr), Lang(Lang::en)}) {
            const QUrl expected = c.used ? QUrl(u8(c.value)) : Report::endpoint(lang, {});
            EXPECT_EQ(Report::endpoint(lang, env), expected) << c.value;
        }
    }
}

TEST(ReportTexts, ResultQuestionAndSupportAddressInBothLanguages) {
    const QString mailTr = Report::supportEmail(Lang::tr);
    const QString mailEn = Report::supportEmail(Lang::en);
    EXPECT_NE(mailTr, mailEn);
    for (const QString& mail : {mailTr, mailEn}) {
        EXPECT_EQ(mail.count(QLatin1Char('@')), 1);
        EXPECT_FALSE(mail.contains(QLatin1Char(' ')));
    }
    const QString path = QStringLiteral("/Users/x/Library/Logs/orvantic-install-report-20240102-030405.json");
    // With a number the text leaves out the file path; without one it must name both the address
    // and the file, as the user then has to send it by hand.
    const struct {
        std::optional<QString> id;
        Lang lang;
        QString expected;
    } cases[] = {
        {QStringLiteral("R-42"), Lang::tr, u8("Rapor numaranız: R-42; ") + mailTr},
        {QStringLiteral("R-42"), Lang::en, QStringLiteral("Your report number: R-42; ") + mailEn},
        {std::nullopt, Lang::tr,
         u8("Rapor gönderilemedi. Hata kodunu ve şu dosyayı ") + mailTr + u8(" adresine e-postayla gönderin: ") + path},
        {std::nullopt, Lang::en,
         QStringLiteral("The report could not be sent. E-mail the error code and this file to ") + mailEn +
             QStringLiteral(": ") + path},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Report::resultText(c.id, c.lang, path), c.expected);

    EXPECT_EQ(Report::question(Lang::tr), u8("Bu hatayı destek ekibine göndereyim mi? Hata kodu, adım ve log'un son "
                                             "kısmı gider; parola ve anahtarlar silinir."));
    EXPECT_EQ(Report::question(Lang::en), u8("Send this error to the support team? The error code, the step and the "
                                             "end of the log are sent; passwords and keys are removed."));
}

// ---- The upload ---------------------------------------------------------------------------------------------------

struct Delivery {
    int calls = 0;
    // Also absent before any answer has come, so look at `calls` to tell a failed upload from a
    // pending one.
    std::optional<QString> id;
};

std::shared_ptr<Delivery> startSend(const QString& body, const QUrl& url, double timeout, QObject* context = nullptr) {
    // The callback holds its own reference, so the record stays valid even if the answer comes
    // after the caller has returned.
    auto d = std::make_shared<Delivery>();
    Report::send(
        body, url, timeout,
        [d](std::optional<QString> id) {
            ++d->calls;
            d->id = std::move(id);
        },
        context);
    EXPECT_EQ(d->calls, 0); // the answer always comes later, from the event loop
    return d;
}

Delivery sendAndWait(const QString& body, const QUrl& url, double timeout = 5) {
    const auto d = startSend(body, url, timeout);
    // The wait is far longer than the default time-out, so a silent server ends as an absent id
    // and only a callback that never comes fails here.
    EXPECT_TRUE(TestSupport::waitUntil([&] { return d->calls > 0; }, 20000)) << "no answer";
    return *d;
}

TEST(ReportSend, OnlyA200WithAStringIdIsAReportNumber) {
    // Status and body must both be right: a good id with 201 is refused, and so is an empty id
    // with 200.
    const struct {
        const char* name;
        HttpTestServer::Response answer;
        std::optional<QString> expected;
    } cases[] = {
        {"200 with id", {200, R"({"id":"R-2024-0042","status":"ok"})"}, QStringLiteral("R-2024-0042")},
        {"201 with id", {201, R"({"id":"R-1"})"}, std::nullopt},
        {"numeric id", {200, R"({"id":42})"}, std::nullopt},
        {"empty id", {200, R"({"id":""})"}, std::nullopt},
        {"no id", {200, R"({"number":"R-1"})"}, std::nullopt},
        {"not JSON", {200, "<html>R-1</html>"}, std::nullopt},
        {"array", {200, R"([{"id":"R-1"}])"}, std::nullopt},
        {"server error", {500, R"({"id":"R-1"})"}, std::nullopt},
        {"bad request", {400, R"({"id":"R-1"})"}, std::nullopt},
    };
    const QString body = Report::json(fields(QStringLiteral("1.3.0")), QStringLiteral("a@b.co"));
    for (const auto& c : cases) {
        HttpTestServer server(c.answer);
        const Delivery d = sendAndWait(body, server.url());
        EXPECT_EQ(d.id, c.expected) << c.name;
        EXPECT_EQ(d.calls, 1) << c.name;
        // Exactly one request, so an error such as 500 is not retried. It must be an ASSERT,
        // because `first()` needs a list that isn't empty.
        ASSERT_EQ(server.requests().size(), 1) << c.name;
        const QByteArray request = server.requests().first();
        EXPECT_TRUE(request.startsWith("POST /api/install-report HTTP/1.1\r\n")) << c.name;
        EXPECT_TRUE(request.contains("\r\nContent-Type: application/json; charset=utf-8\r\n")) << c.name;
        EXPECT_TRUE(request.endsWith("\r\n\r\n" + body.toUtf8())) << c.name;
    }
}

TEST(ReportSend, NoAnswerEndsAbsentAfterTheTimeOut) {
    HttpTestServer server(HttpTestServer::noAnswer);
    const auto d = startSend(QStringLiteral("{}"), server.url(), 0.5);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return d->calls > 0; }, 20000)) << "send hung";
    EXPECT_EQ(d->id, std::nullopt);
    EXPECT_EQ(server.requests().size(), 1);
    // The condition is never true, so this just keeps the event loop running for a while, giving a
    // second callback the chance to show up.
    TestSupport::waitUntil([] { return false; }, 200);
    EXPECT_EQ(d->calls, 1);
}

TEST(ReportSend, UnreachableEndpointIsAbsent) {
    // The test environment points the override at a closed local port.
    const QUrl url = Report::endpoint(Lang::en, Platform::processEnvironment());
    // Stops the test before anything is sent if the override is not in effect; otherwise the
    // report would go to the built-in address.
    ASSERT_EQ(url.host(), QStringLiteral("127.0.0.1"));
    const Delivery d = sendAndWait(QStringLiteral("{}"), url);
    EXPECT_EQ(d.id, std::nullopt);
    EXPECT_EQ(d.calls, 1);
}

TEST(ReportSend, KeepsNoCookiesBetweenReports) {
    HttpTestServer server({200, R"({"id":"R-1"})", "Set-Cookie: session=abc; Path=/\r\n"});
    EXPECT_EQ(sendAndWait(QStringLiteral("{}"), server.url()).id, QStringLiteral("R-1"));
    EXPECT_EQ(sendAndWait(QStringLiteral("{}"), server.url()).id, QStringLiteral("R-1"));
    ASSERT_EQ(server.requests().size(), 2);
    // Header names ignore case, hence the lower-casing. The leading line break ties the match to
    // the start of a header line.
    EXPECT_FALSE(server.requests().at(1).toLower().contains("\r\ncookie:"));
}

TEST(ReportSend, FollowsARedirectThatKeepsTheScheme) {
    HttpTestServer target({200, R"({"id":"R-7"})"});
    // A 307 requires the same method and body to be sent again, whereas clients may turn a 302
    // into a GET.
    HttpTestServer origin({307, {}, "Location: " + target.url().toEncoded() + "\r\n"});
    const Delivery d = sendAndWait(QStringLiteral("{\"a\":1}"), origin.url());
    EXPECT_EQ(d.id, QStringLiteral("R-7"));
    ASSERT_EQ(target.requests().size(), 1);
    EXPECT_TRUE(target.requests().first().startsWith("POST "));
}

TEST(ReportSend, DestroyedContextCancelsTheDelivery) {
    HttpTestServer server(HttpTestServer::noAnswer);
    auto* context = new QObject;
    const auto d = startSend(QStringLiteral("{}"), server.url(), 0.3, context);
    // Waits for the request to arrive, so that the delete below interrupts an upload that is
    // really under way.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return server.requests().size() == 1; }));
    delete context;
    // Twice the upload's time-out of 0.3 s, so a callback from the time-out would have come by now
    // as well. After cancelling, not even a failure is reported.
    TestSupport::waitUntil([] { return false; }, 600);
    EXPECT_EQ(d->calls, 0);
}

} // namespace
