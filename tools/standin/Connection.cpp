/*
 * Serves one client socket from its first byte to its close, over TLS or plain HTTP. sniff picks
 * the protocol and sets up the socket, readMore gathers bytes in m_in, process cuts complete
 * requests out of them, and respond writes what the service answers. m_busy keeps process from
 * taking the next request while a reply is unfinished; finish clears it, then closes the
 * connection or lets process go on with what is left in m_in. The object deletes itself once the
 * socket disconnects.
 */
#include "Connection.h"

#include "Service.h"

#include <QSocketNotifier>
#include <QSslConfiguration>
#include <sys/socket.h>
#include <unistd.h>

namespace standin {

namespace {

// Limits what a client can pile up without ever ending its request head.
constexpr qsizetype kMaxHead = qsizetype(64) * 1024;
// A request that announces a larger body is answered with 400.
constexpr qint64 kMaxBody = qint64(512) * 1024 * 1024;
constexpr qint64 kHighWater = qint64(4) * 1024 * 1024;

QByteArray reason(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 411:
        return "Length Required";
    case 413:
        return "Payload Too Large";
    case 429:
        return "Too Many Requests";
    case 500:
        return "Internal Server Error";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

// The size line is hexadecimal: 26 bytes are announced as 1a. An empty piece would come out as the
// end mark of the body.
QByteArray chunk(const QByteArray& data) {
    return QByteArray::number(data.size(), 16) + "\r\n" + data + "\r\n";
}

} // namespace

Connection::Connection(qintptr descriptor, const TlsIdentity& identity, Service& service, QObject* parent)
    : QObject(parent), m_descriptor(descriptor), m_identity(identity), m_service(service) {
    m_notifier = new QSocketNotifier(descriptor, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &Connection::sniff);
    // Each tick sends one step of m_trickle, which holds head and body: 40 bytes at 16 per tick go
    // out as 16, 16 and 8, and the third tick also finishes the reply.
    connect(&m_trickleTimer, &QTimer::timeout, this, [this] {
        if (!m_socket)
            return;
        m_socket->write(m_trickle.left(m_trickleBytes));
        m_trickle.remove(0, std::min<qsizetype>(m_trickleBytes, m_trickle.size()));
        if (m_trickle.isEmpty()) {
            m_trickleTimer.stop();
            finish();
        }
    });
}

void Connection::sniff() {
    char first = 0;
    // MSG_PEEK leaves the byte in the socket, so QSslSocket later reads the handshake or the
    // request from its start.
    const ssize_t n = ::recv(int(m_descriptor), &first, 1, MSG_PEEK);
    delete m_notifier;
    m_notifier = nullptr;
    // Zero means the client left without sending anything. No QSslSocket owns the descriptor yet,
    // so it has to be closed by hand.
    if (n <= 0) {
        ::close(int(m_descriptor));
        deleteLater();
        return;
    }
    m_socket = new QSslSocket(this);
    if (!m_socket->setSocketDescriptor(m_descriptor)) {
        ::close(int(m_descriptor));
        deleteLater();
        return;
    }
    connect(m_socket, &QSslSocket::readyRead, this, &Connection::readMore);
    connect(m_socket, &QSslSocket::disconnected, this, &QObject::deleteLater);
    connect(m_socket, &QSslSocket::bytesWritten, this, &Connection::pump);
    // Under TLS, data waits first as plain bytes and then as encrypted ones. pump counts both, so
    // both signals wake it.
    connect(m_socket, &QSslSocket::encryptedBytesWritten, this, &Connection::pump);
    if (first == 0x16) {
        m_tls = true;
        QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        config.setLocalCertificate(m_identity.certificate);
        // Qt takes the first entry of this list as the server's own certificate, so it must stand
        // in front of the intermediates.
        config.setLocalCertificateChain(QList<QSslCertificate>{m_identity.certificate} + m_identity.chain);
        config.setPrivateKey(m_identity.key);
        config.setPeerVerifyMode(QSslSocket::VerifyNone); // clients show no certificate
        m_socket->setSslConfiguration(config);
        // A client that refuses our certificate ends the handshake; nothing else to do.
        connect(m_socket, &QSslSocket::errorOccurred, this, [this] { m_socket->abort(); });
        m_socket->startServerEncryption();
    }
    readMore();
}

void Connection::readMore() {
    // Until the handshake is done there is no decrypted data to read.
    if (m_tls && !m_socket->isEncrypted())
        return;
    m_in += m_socket->readAll();
    process();
}

bool Connection::parseHead(qsizetype headEnd) {
    const QList<QByteArray> lines = m_in.left(headEnd).split('\n');
    const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
    if (requestLine.size() != 3 || !requestLine[2].startsWith("HTTP/1."))
        return false;
    m_request = Request();
    m_request.tls = m_tls;
    m_request.method = requestLine[0];
    m_request.target = requestLine[1];
    const qsizetype question = m_request.target.indexOf('?');
    m_request.path = question < 0 ? m_request.target : m_request.target.left(question);
    m_request.query = question < 0 ? QByteArray() : m_request.target.mid(question + 1);
    // HTTP/1.0 closes by default and 1.1 stays open; a Connection header found below overrides
    // either.
    m_closeAfter = requestLine[2] == "HTTP/1.0";
    m_contentLength = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].endsWith('\r') ? lines[i].chopped(1) : lines[i];
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            return false;
        const QByteArray name = line.left(colon);
        const QByteArray val = line.mid(colon + 1).trimmed();
        m_request.headers.append({name, val});
        if (name.compare("Content-Length", Qt::CaseInsensitive) == 0)
            m_contentLength = val.toLongLong();
        else if (name.compare("Connection", Qt::CaseInsensitive) == 0)
            m_closeAfter = val.compare("close", Qt::CaseInsensitive) == 0;
        else if (name.compare("Transfer-Encoding", Qt::CaseInsensitive) == 0)
            return false; // our clients always send a length
    }
    return m_contentLength >= 0 && m_contentLength <= kMaxBody;
}

void Connection::process() {
    while (!m_busy && m_socket) {
        if (!m_haveHead) {
            const qsizetype end = m_in.indexOf("\r\n\r\n");
            if (end < 0) {
                if (m_in.size() > kMaxHead)
                    m_socket->abort();
                return;
            }
            if (!parseHead(end)) {
                Response bad;
                bad.status = 400;
                bad.body = "{\"error\":\"bad request\"}";
                respond(bad, true);
                return;
            }
            m_in.remove(0, end + 4);
            m_haveHead = true;
        }
        // m_haveHead stays set while the body is incomplete, so the next bytes continue it and the
        // head isn't parsed again.
        if (m_in.size() < m_contentLength)
            return;
        m_request.body = m_in.left(m_contentLength);
        m_in.remove(0, m_contentLength);
        m_haveHead = false;
        respond(m_service.handle(m_request), m_closeAfter);
    }
}

void Connection::respond(const Response& response, bool closeAfter) {
    m_closeAfter = closeAfter;
    if (response.delivery == Delivery::Silent) {
        m_busy = true; // keep the connection open and never answer
        return;
    }
    // A stream's length isn't known when the head is written, so it can't announce a
    // Content-Length.
    const bool chunked = bool(response.stream) || response.delivery == Delivery::Drop;
    QByteArray head =
        "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reason(response.status) + "\r\n";
    head += "Content-Type: " + response.contentType + "\r\n";
    for (const auto& [name, value] : response.headers)
        head += name + ": " + value + "\r\n";
    head += chunked ? QByteArray("Transfer-Encoding: chunked\r\n")
                    : "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    head += m_closeAfter ? "Connection: close\r\n" : "Connection: keep-alive\r\n";
    head += "\r\n";

    switch (response.delivery) {
    case Delivery::Cut:
        // A body of 100 bytes is announced as 100 and stops after 50. disconnectFromHost still
        // sends what is waiting before it closes.
        m_socket->write(head + response.body.left(response.body.size() / 2));
        m_socket->disconnectFromHost();
        m_busy = true;
        return;
    case Delivery::Drop: {
        m_socket->write(head + chunk(response.body.left(response.body.size() / 2)));
        m_socket->flush();
        m_busy = true;
        QPointer<QSslSocket> socket = m_socket;
        // abort throws away unsent data, so the pause gives the half body time to leave. The
        // QPointer turns null if the socket is deleted meanwhile.
        QTimer::singleShot(200, this, [socket] {
            if (socket)
                socket->abort();
        });
        return;
    }
    case Delivery::Trickle:
        m_trickle = head + response.body;
        // With zero bytes per tick m_trickle would never empty and finish would never run.
        m_trickleBytes = std::max(1, response.trickleBytes);
        m_busy = true;
        m_trickleTimer.start(std::max(1, response.trickleIntervalMs));
        return;
    case Delivery::Normal:
    case Delivery::Silent:
        break;
    }
    if (response.stream) {
        m_socket->write(head);
        m_stream = response.stream;
        m_busy = true;
        pump();
        return;
    }
    m_socket->write(head + response.body);
    finish();
}

// Feeds a streamed body as fast as the client takes it, without piling it up in memory.
void Connection::pump() {
    if (!m_stream || !m_socket)
        return;
    // Stops asking for pieces once 4 MiB are waiting; the bytes-written signals call pump again as
    // the client reads.
    while (m_socket->bytesToWrite() + m_socket->encryptedBytesToWrite() < kHighWater) {
        const QByteArray piece = m_stream();
        if (piece.isEmpty()) {
            m_socket->write("0\r\n\r\n");
            // Cleared before finish, so that later write signals find no stream and return.
            m_stream = nullptr;
            finish();
            return;
        }
        m_socket->write(chunk(piece));
    }
}

void Connection::finish() {
    m_busy = false;
    if (m_closeAfter) {
        m_socket->disconnectFromHost();
        return;
    }
    // Goes through the event loop instead of calling process directly, because finish may itself
    // be running inside process.
    if (!m_in.isEmpty())
        QTimer::singleShot(0, this, &Connection::process);
}

} // namespace standin
