#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QTcpServer>
#include <QUrl>

#include <optional>
#include <utility>

// An HTTP server on 127.0.0.1 for tests. It reads each request in full (the head and the body its Content-Length
// announces), records it, and answers with the one response it was given, then closes the connection; a server
// given no response records requests and never answers.
class HttpTestServer : public QObject {
public:
    struct Response {
        Response(int status, QByteArray body, QByteArray headers = {})
            : status(status), body(std::move(body)), headers(std::move(headers)) {}
        int status;
        QByteArray body;
        QByteArray headers; // further header lines, each ending in "\r\n"
    };
    static constexpr std::nullopt_t noAnswer = std::nullopt;

    explicit HttpTestServer(std::optional<Response> response);
    explicit HttpTestServer(Response response) : HttpTestServer(std::optional<Response>(std::move(response))) {}

    QUrl url(const QString& path = QStringLiteral("/api/install-report")) const;
    // Every request read so far, as it came: request line, headers, empty line, body.
    const QList<QByteArray>& requests() const { return requests_; }
    // The bodies of those requests.
    QList<QByteArray> bodies() const;

private:
    void accept();

    QTcpServer server_;
    std::optional<Response> response_;
    QList<QByteArray> requests_;
};
