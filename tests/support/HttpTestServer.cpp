/*
 * Listens on a loopback port that the system picks and gathers the bytes of each connection until
 * a whole request is there. The request is then stored and, if a response was given, answered. All
 * of this happens in signal handlers, so the event loop of the owning thread must run before
 * requests() or bodies() can show anything new.
 */
#include "HttpTestServer.h"

#include <QHostAddress>
#include <QTcpSocket>

#include <memory>

namespace {

// The length of the complete request at the start of buffer, or nothing while it is incomplete.
std::optional<qsizetype> completeRequestLength(const QByteArray& buffer) {
    const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return std::nullopt;
    qsizetype contentLength = 0;
    // Splitting at '\n' leaves a '\r' on each line, which trimmed() drops from the number. The
    // name is compared in lower case, and 15 is the length of "content-length:".
    for (const QByteArray& line : buffer.left(headEnd).split('\n'))
        if (line.toLower().startsWith("content-length:"))
            contentLength = line.mid(15).trimmed().toLongLong();
    // With the head ending at 60 and a Content-Length of 10 the request is 74 bytes long; without
    // that header it ends right after the empty line.
    const qsizetype total = headEnd + 4 + contentLength;
    return buffer.size() >= total ? std::optional<qsizetype>(total) : std::nullopt;
}

// The bytes of an answer, with a JSON content type.
QByteArray encode(const HttpTestServer::Response& response) {
    return "HTTP/1.1 " + QByteArray::number(response.status) +
           " Test\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(response.body.size()) +
           "\r\nConnection: close\r\n" + response.headers + "\r\n" + response.body;
}

} // namespace

HttpTestServer::HttpTestServer(std::optional<Response> response) : response_(std::move(response)) {
    connect(&server_, &QTcpServer::newConnection, this, &HttpTestServer::accept);
    if (!server_.listen(QHostAddress::LocalHost))
        qFatal("HttpTestServer: cannot listen on the loopback address");
}

QUrl HttpTestServer::url(const QString& path) const {
    // The path goes in last, so a percent sequence in it, such as "%20", is not taken for a
    // placeholder.
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path));
}

QList<QByteArray> HttpTestServer::bodies() const {
    QList<QByteArray> result;
    for (const QByteArray& request : requests_)
        result << request.mid(request.indexOf("\r\n\r\n") + 4);
    return result;
}

void HttpTestServer::accept() {
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
        socket->setParent(this);
        // A request may arrive in several pieces, so the handler of each socket keeps its own
        // buffer between calls.
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
            buffer->append(socket->readAll());
            const std::optional<qsizetype> length = completeRequestLength(*buffer);
            if (!length)
                return;
            requests_.append(buffer->left(*length));
            buffer->remove(0, *length);
            if (!response_)
                return;
            socket->write(encode(*response_));
            // Closes only after the pending answer has been written.
            socket->disconnectFromHost();
        });
    }
}
