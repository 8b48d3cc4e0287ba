#include "HttpClient.h"

#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QSslError>
#include <QSslSocket>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <exception>
#include <memory>
#include <optional>

namespace orvane {

namespace {

// What a reader is handed at a time; the reply holds no more than this, so the sender waits.
constexpr qint64 kReadBufferBytes = qint64(1) << 20;

// "host" or "host:port": enough for the user to know whom we tried to reach, and never a secret.
QString hostText(const QUrl& url) {
    QString host = url.host();
    if (url.port() > 0)
        host += u':' + QString::number(url.port());
    return host;
}

// Errors of the content or of the server come with a status and a body: those are replies. Qt reports
// status 400 as a protocol error (ProtocolInvalidOperationError), yet it is the server's answer too.
bool isReplyWithStatus(QNetworkReply::NetworkError error, int status) {
    const int code = int(error);
    return status > 0 &&
           (error == QNetworkReply::NoError || error == QNetworkReply::ProtocolInvalidOperationError ||
            (code >= 201 && code <= 299) || (code >= 401 && code <= 499));
}

HttpError transportError(QNetworkReply::NetworkError error, const QString& host,
                         const QList<QSslError>& sslErrors) {
    if (!sslErrors.isEmpty())
        return HttpError(HttpErrorSecureConnection,
                         QStringLiteral("The secure connection to %1 could not be made: %2")
                             .arg(host, sslErrors.first().errorString()));
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
        return HttpError(HttpErrorCannotConnect,
                         QStringLiteral("Could not reach %1: connection refused.").arg(host));
    case QNetworkReply::HostNotFoundError:
        return HttpError(HttpErrorHostNotFound,
                         QStringLiteral("Could not reach %1: the host name was not found.").arg(host));
    case QNetworkReply::RemoteHostClosedError:
        return HttpError(
            HttpErrorConnectionLost,
            QStringLiteral("The connection to %1 was closed before the whole reply had arrived.").arg(host));
    case QNetworkReply::TimeoutError:
        return HttpError(HttpErrorTimedOut,
                         QStringLiteral("Could not reach %1: the connection timed out.").arg(host));
    case QNetworkReply::SslHandshakeFailedError:
        return HttpError(HttpErrorSecureConnection,
                         QStringLiteral("The secure connection to %1 could not be made.").arg(host));
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
        return HttpError(HttpErrorCannotConnect,
                         QStringLiteral("Could not reach %1: the network is not available.").arg(host));
    case QNetworkReply::TooManyRedirectsError:
    case QNetworkReply::InsecureRedirectError:
        return HttpError(
            HttpErrorOther,
            QStringLiteral("%1 redirected the request too often or to an insecure address.").arg(host));
    default:
        return HttpError(
            HttpErrorOther,
            QStringLiteral("The request to %1 failed (network error %2).").arg(host).arg(int(error)));
    }
}

} // namespace

struct HttpClient::Private {
    QString trustedCertificates;
    std::optional<QSslConfiguration> ssl;
    std::chrono::milliseconds idleTimeout = HttpClient::defaultIdleTimeout;
    std::optional<std::chrono::milliseconds> firstByteTimeout;
    qint64 maximumReplySize = HttpClient::defaultMaximumReplySize;
    HttpProgressObserver* observer = nullptr;
    QByteArray lastRetryAfter;
    QNetworkAccessManager manager;

    const QSslConfiguration& sslConfiguration();
    std::unique_ptr<QNetworkReply> start(const QByteArray& method, QNetworkRequest request,
                                         const QByteArray& body);
};

// The system's authorities plus those of the TrustedCertificates file; verification always on.
const QSslConfiguration& HttpClient::Private::sslConfiguration() {
    if (ssl)
        return *ssl;
    if (!QSslSocket::supportsSsl())
        throw HttpError(
            HttpErrorSecureConnection,
            QStringLiteral("Secure connections are not available on this computer (no TLS library)."));
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    const QString cannotRead =
        QStringLiteral("The certificate file of the TrustedCertificates setting (%1) cannot be read.")
            .arg(trustedCertificates);
#if QT_VERSION >= QT_VERSION_CHECK(6, 4, 0) && QT_VERSION < QT_VERSION_CHECK(6, 5, 0)
    // The default configuration looks the system's authorities up as a chain needs them. Reading them
    // all first costs a process about 160 ms before its first request. Added by its path, the file's
    // authorities join the system's and leave that lookup on: in Qt 6.4 adding a list would turn it off
    // and trust the file's alone.
    if (!trustedCertificates.isEmpty() && !config.addCaCertificates(trustedCertificates, QSsl::Pem))
        throw HttpError(HttpErrorCertificateFile, cannotRead);
#else
    // Elsewhere, the system's list read whole, with the file's added.
    QList<QSslCertificate> authorities = QSslConfiguration::systemCaCertificates();
    if (!trustedCertificates.isEmpty()) {
        QFile file(trustedCertificates);
        const QList<QSslCertificate> extra = file.open(QIODevice::ReadOnly)
                                                 ? QSslCertificate::fromData(file.readAll(), QSsl::Pem)
                                                 : QList<QSslCertificate>();
        if (extra.isEmpty())
            throw HttpError(HttpErrorCertificateFile, cannotRead);
        authorities += extra;
    }
    config.setCaCertificates(authorities);
#endif
    config.setPeerVerifyMode(QSslSocket::VerifyPeer);
    ssl = config;
    return *ssl;
}

HttpClient::HttpClient(const QString& trustedCertificates) : d(new Private) {
    d->trustedCertificates = trustedCertificates;
    d->manager.setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    d->manager.setAutoDeleteReplies(false);
}

HttpClient::~HttpClient() {
    delete d;
}

void HttpClient::setIdleTimeout(std::chrono::milliseconds timeout) {
    d->idleTimeout = timeout;
}
void HttpClient::setFirstByteTimeout(std::chrono::milliseconds timeout) {
    d->firstByteTimeout = timeout;
}
void HttpClient::setProgressObserver(HttpProgressObserver* observer) {
    d->observer = observer;
}
HttpProgressObserver* HttpClient::progressObserver() const {
    return d->observer;
}
void HttpClient::setMaximumReplySize(qint64 bytes) {
    d->maximumReplySize = bytes;
}

QByteArray HttpClient::lastRetryAfter() const {
    return d->lastRetryAfter;
}

HttpReply HttpClient::send(const QByteArray& method, const QByteArray& url, const HttpHeaders& headers,
                           const QByteArray& body) {
    return exchange(method, url, headers, body, nullptr);
}

HttpReply HttpClient::send(const QByteArray& method, const QByteArray& url, const HttpHeaders& headers,
                           ReplyReader& reader) {
    return exchange(method, url, headers, QByteArray(), &reader);
}

namespace {

// A checked address: the service's host, over HTTP or HTTPS.
QUrl serviceUrl(const QByteArray& urlText) {
    QUrl url = QUrl::fromEncoded(urlText, QUrl::StrictMode);
    const QString scheme = url.scheme();
    if (!url.isValid() || hostText(url).isEmpty() || (scheme != u"http" && scheme != u"https"))
        throw HttpError(
            HttpErrorBadAddress,
            QStringLiteral("The address of the web service is not valid; check the ServiceHost setting."));
    return url;
}

// One plain HTTP/1.1 exchange; nothing kept for the next request.
QNetworkRequest requestFor(const QUrl& url, const HttpHeaders& headers) {
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    for (const auto& [name, value] : headers)
        request.setRawHeader(name, value);
    return request;
}

HttpError tooLarge(const QString& host, qint64 maximum) {
    return HttpError(HttpErrorReplyTooLarge,
                     QStringLiteral("The reply from %1 is larger than %2 MiB, so the request was stopped.")
                         .arg(host)
                         .arg(maximum / (qint64(1024) * 1024)));
}

// Limits of one exchange, as the client is set.
struct ExchangeLimits {
    std::chrono::milliseconds idleTimeout;
    std::chrono::milliseconds firstByteTimeout;
    qint64 maximumReplySize;
    HttpProgressObserver* observer;
};

// One request's reply from the socket to its reader (or into memory), in the caller's event loop:
// watch() ties the reply's signals to the steps below, run() waits, result() tells how it ended.
//
// A reader's bytes are read into a buffer the reader gives (ReplyReader::spareBuffer) and handed over
// whole, without a copy. A reader without room is not handed more: the reply stays unread, Qt Network
// stops reading the socket once its buffer is full, and the sender is held back by the network, never
// this thread. The reader tells of room from its own threads; the bytes are handed over on this one.
class ReplyExchange {
    enum class Stop { None, TimedOut, Cancelled, TooLarge, ReaderFailed };

public:
    ReplyExchange(QNetworkReply* reply, ReplyReader* reader, const QString& host,
                  const ExchangeLimits& limits)
        : r(reply), m_reader(reader), m_host(host), m_limits(limits) {
        if (m_reader)
            r->setReadBufferSize(kReadBufferBytes);
    }
    ~ReplyExchange() {
        if (m_reader)
            m_reader->setRoomNotice({});
    }
    ReplyExchange(const ReplyExchange&) = delete;
    ReplyExchange& operator=(const ReplyExchange&) = delete;

    void watch() {
        if (m_reader)
            m_reader->setRoomNotice([this] {
                QMetaObject::invokeMethod(
                    &m_roomNotices, [this] { takeAvailable(); }, Qt::QueuedConnection);
            });
        QObject::connect(r, &QNetworkReply::readyRead, &m_loop, [this] {
            alive();
            takeAvailable();
        });
        QObject::connect(r, &QNetworkReply::downloadProgress, &m_loop, [this](qint64 done, qint64 total) {
            alive();
            if (total > m_limits.maximumReplySize)
                stopWith(Stop::TooLarge);
            else if (m_limits.observer)
                m_limits.observer->requestProgress(done, total);
        });
        QObject::connect(r, &QNetworkReply::uploadProgress, &m_loop, [this] { alive(); });
        QObject::connect(r, &QNetworkReply::requestSent, &m_loop, [this] { requestSent(); });
        QObject::connect(r, &QNetworkReply::metaDataChanged, &m_loop, [this] {
            m_headSeen = true;
            m_awaitingHead = false;
            alive();
        });
        QObject::connect(r, &QNetworkReply::encrypted, &m_loop, [this] { alive(); });
        QObject::connect(r, &QNetworkReply::sslErrors, &m_loop,
                         [this](const QList<QSslError>& errors) { m_sslErrors = errors; });
        QObject::connect(&m_idle, &QTimer::timeout, &m_loop, [this] { stopWith(Stop::TimedOut); });
        QObject::connect(&m_poll, &QTimer::timeout, &m_loop, [this] { look(); });
        QObject::connect(r, &QNetworkReply::finished, &m_loop, [this] {
            m_finished = true;
            if (!m_reader || m_stop != Stop::None)
                return m_loop.quit();
            takeAvailable();
        });
    }

    void run() {
        m_idle.setSingleShot(true);
        m_idle.setInterval(m_limits.idleTimeout);
        m_poll.setInterval(50);
        m_idle.start();
        m_poll.start();
        if (!r->isFinished()) {
            // The window keeps painting but takes no clicks or keys unless the observer guards input itself.
            const bool observerGuardsInput = m_limits.observer && m_limits.observer->handlesUserInput();
            m_loop.exec(observerGuardsInput ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
        }
        m_idle.stop();
        m_poll.stop();
    }

    // The reply once the loop has ended, or the error that ended it.
    HttpReply result() {
        throwIfStopped();
        const int status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (!isReplyWithStatus(r->error(), status))
            throw transportError(r->error(), m_host, m_sslErrors);

        const QByteArray rest = r->readAll();
        m_receivedBytes += rest.size();
        if (m_receivedBytes > m_limits.maximumReplySize)
            throw tooLarge(m_host, m_limits.maximumReplySize);

        // A connection that ends early without an error still leaves fewer bytes than announced.
        const QVariant announced = r->header(QNetworkRequest::ContentLengthHeader);
        if (announced.isValid() && !r->hasRawHeader("Content-Encoding") &&
            m_receivedBytes < announced.toLongLong())
            throw transportError(QNetworkReply::RemoteHostClosedError, m_host, {});

        const QByteArray retryAfter = r->rawHeader("Retry-After").left(64);
        if (!m_reader)
            return HttpReply{status, m_received + rest, retryAfter};
        toReader(QByteArray(rest));
        if (m_readerError)
            std::rethrow_exception(m_readerError);
        return HttpReply{status, QByteArray(), retryAfter};
    }

private:
    void stopWith(Stop why) {
        if (m_stop == Stop::None && !r->isFinished()) {
            m_stop = why;
            r->abort();
        }
    }

    // Until the request is out, and again from the reply's head on, no bytes for idleTimeout end it; in
    // between the service may take firstByteTimeout to start its answer. Qt Network tells of the head
    // only once it is whole, so the head's own bytes fall under the first-byte allowance.
    void alive() {
        m_waitedFor = m_awaitingHead ? m_limits.firstByteTimeout : m_limits.idleTimeout;
        m_idle.setInterval(m_waitedFor);
        m_idle.start();
    }

    void requestSent() {
        m_awaitingHead = !m_headSeen;
        alive();
        if (!m_reader || m_readerError)
            return;
        try {
            m_reader->requestSent();
        } catch (...) {
            m_readerError = std::current_exception();
            stopWith(Stop::ReaderFailed);
        }
    }

    // Every 50 ms: a Cancel, and a reader that has room again for bytes already here.
    void look() {
        if (m_limits.observer && m_limits.observer->cancelRequested())
            return stopWith(Stop::Cancelled);
        // A reader still busy with what it was handed is no silence of the service's.
        if (m_reader && m_stop == Stop::None && r->bytesAvailable() > 0) {
            alive();
            takeAvailable();
        }
    }

    // Hands bytes to the reader; its exception ends the request and is thrown once the loop is left.
    void toReader(QByteArray&& bytes) {
        if (m_readerError)
            return;
        try {
            if (!m_readerStarted) {
                m_readerStarted = true;
                m_reader->replyStarted(r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt());
            }
            if (!bytes.isEmpty())
                m_reader->replyBuffer(std::move(bytes));
        } catch (...) {
            m_readerError = std::current_exception();
        }
    }

    void take(QByteArray&& bytes) {
        m_receivedBytes += bytes.size();
        if (m_receivedBytes > m_limits.maximumReplySize)
            return stopWith(Stop::TooLarge);
        if (!m_reader)
            return void(m_received += bytes);
        toReader(std::move(bytes));
        if (m_readerError)
            stopWith(Stop::ReaderFailed);
    }

    void takeAvailable() {
        if (!m_reader)
            return take(r->readAll());
        const qint64 piece = std::min<qint64>(kReadBufferBytes, m_reader->maximumPiece());
        while (m_stop == Stop::None && r->bytesAvailable() > 0 && !m_readerError && m_reader->hasRoom()) {
            QByteArray bytes = m_reader->spareBuffer();
            bytes.resize(qsizetype(std::min(r->bytesAvailable(), piece)));
            const qint64 got = r->read(bytes.data(), bytes.size());
            if (got <= 0)
                break;
            bytes.resize(qsizetype(got));
            take(std::move(bytes));
            alive();
        }
        // The request ends once the reader has every byte, not when the last one reached the buffer.
        if (m_finished && (m_stop != Stop::None || r->bytesAvailable() == 0))
            m_loop.quit();
    }

    void throwIfStopped() {
        switch (m_stop) {
        case Stop::ReaderFailed:
            std::rethrow_exception(m_readerError);
        case Stop::TimedOut:
            throw HttpError(HttpErrorTimedOut,
                            QStringLiteral("%1 did not answer for %2 seconds, so the request was stopped.")
                                .arg(m_host)
                                .arg(double(m_waitedFor.count()) / 1000.0));
        case Stop::Cancelled:
            throw HttpError(HttpErrorCancelled,
                            QStringLiteral("The request to %1 was cancelled by the user.").arg(m_host));
        case Stop::TooLarge:
            throw tooLarge(m_host, m_limits.maximumReplySize);
        case Stop::None:
            break;
        }
    }

    QNetworkReply* r;
    ReplyReader* m_reader;
    const QString m_host;
    const ExchangeLimits m_limits;
    QEventLoop m_loop;
    QTimer m_idle;
    QTimer m_poll;
    QObject m_roomNotices;
    std::chrono::milliseconds m_waitedFor = m_limits.idleTimeout;
    bool m_headSeen = false;
    bool m_awaitingHead = false;
    bool m_finished = false;
    Stop m_stop = Stop::None;
    QByteArray m_received;
    qint64 m_receivedBytes = 0;
    std::exception_ptr m_readerError;
    bool m_readerStarted = false;
    QList<QSslError> m_sslErrors;
};

} // namespace

std::unique_ptr<QNetworkReply> HttpClient::Private::start(const QByteArray& method, QNetworkRequest request,
                                                          const QByteArray& body) {
    if (request.url().scheme() == u"https")
        request.setSslConfiguration(sslConfiguration());
    if (method == "GET" && body.isEmpty())
        return std::unique_ptr<QNetworkReply>(manager.get(request));
    if (method == "POST")
        return std::unique_ptr<QNetworkReply>(manager.post(request, body));
    return std::unique_ptr<QNetworkReply>(manager.sendCustomRequest(request, method, body));
}

// From the address to the reply: the request composed and sent, its reply read in an event loop (to
// the reader as it arrives, or into memory), then checked.
HttpReply HttpClient::exchange(const QByteArray& method, const QByteArray& urlText,
                               const HttpHeaders& headers, const QByteArray& body, ReplyReader* reader) {
    const QUrl url = serviceUrl(urlText);
    const QNetworkRequest request = requestFor(url, headers);
    const BusyScope guard(d->observer);
    const std::unique_ptr<QNetworkReply> reply = d->start(method, request, body);
    ReplyExchange exchange(
        reply.get(), reader, hostText(url),
        {d->idleTimeout, d->firstByteTimeout.value_or(d->idleTimeout), d->maximumReplySize, d->observer});
    exchange.watch();
    d->lastRetryAfter.clear();
    exchange.run();
    // Kept for callers whose reader turned the reply down: a failed download still learns when to retry.
    d->lastRetryAfter = reply->rawHeader("Retry-After").left(64);
    return exchange.result();
}

} // namespace orvane
