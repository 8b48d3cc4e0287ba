#include "HttpClient.h"

#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QScopeGuard>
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

enum class Stop { None, TimedOut, Cancelled, TooLarge, ReaderFailed };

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

HttpReply HttpClient::exchange(const QByteArray& method, const QByteArray& urlText,
                               const HttpHeaders& headers, const QByteArray& body, ReplyReader* reader) {
    const QUrl url = QUrl::fromEncoded(urlText, QUrl::StrictMode);
    const QString host = hostText(url);
    const QString scheme = url.scheme();
    d->lastRetryAfter.clear();
    if (!url.isValid() || host.isEmpty() || (scheme != u"http" && scheme != u"https"))
        throw HttpError(
            HttpErrorBadAddress,
            QStringLiteral("The address of the web service is not valid; check the ServiceHost setting."));

    QNetworkRequest request(url);
    // One plain HTTP/1.1 exchange; nothing kept for the next request.
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    for (const auto& [name, value] : headers)
        request.setRawHeader(name, value);
    if (scheme == u"https")
        request.setSslConfiguration(d->sslConfiguration());

    const BusyScope guard(d->observer);
    std::unique_ptr<QNetworkReply> reply;
    if (method == "GET" && body.isEmpty())
        reply.reset(d->manager.get(request));
    else if (method == "POST")
        reply.reset(d->manager.post(request, body));
    else
        reply.reset(d->manager.sendCustomRequest(request, method, body));

    if (reader)
        reply->setReadBufferSize(kReadBufferBytes);

    QEventLoop loop;
    // Until the request is out, and again from the reply's head on, no bytes for idleTimeout end it;
    // in between the service may take firstByteTimeout to start its answer. Qt Network tells of the
    // head only once it is whole, so the head's own bytes fall under the first-byte allowance.
    const std::chrono::milliseconds firstByteTimeout = d->firstByteTimeout.value_or(d->idleTimeout);
    std::chrono::milliseconds waitedFor = d->idleTimeout;
    bool headSeen = false;
    QTimer idle;
    idle.setSingleShot(true);
    idle.setInterval(d->idleTimeout);
    QTimer poll;
    poll.setInterval(50);
    Stop stop = Stop::None;
    QByteArray received;
    qint64 receivedBytes = 0;
    std::exception_ptr readerError;
    bool readerStarted = false;
    QList<QSslError> sslErrors;
    QNetworkReply* r = reply.get();
    auto stopWith = [&](Stop why) {
        if (stop == Stop::None && !r->isFinished()) {
            stop = why;
            r->abort();
        }
    };
    bool awaitingHead = false;
    auto alive = [&] {
        waitedFor = awaitingHead ? firstByteTimeout : d->idleTimeout;
        idle.setInterval(waitedFor);
        idle.start();
    };
    // Hands bytes to the reader; its exception ends the request and is thrown once the loop is left.
    auto toReader = [&](const QByteArray& bytes) {
        if (readerError)
            return;
        try {
            if (!readerStarted) {
                readerStarted = true;
                d->lastRetryAfter = r->rawHeader("Retry-After").left(64);
                reader->replyStarted(r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt());
            }
            if (!bytes.isEmpty())
                reader->replyData(bytes.constData(), bytes.size());
        } catch (...) {
            readerError = std::current_exception();
        }
    };
    auto take = [&](const QByteArray& bytes) {
        receivedBytes += bytes.size();
        if (receivedBytes > d->maximumReplySize)
            return stopWith(Stop::TooLarge);
        if (!reader)
            return void(received += bytes);
        toReader(bytes);
        if (readerError)
            stopWith(Stop::ReaderFailed);
    };
    // A reader's bytes are read into one array kept for the whole reply: a new array for every read
    // would be taken from the system and faulted in again each time. A reader without room is not handed
    // more: the reply stays unread, Qt Network stops reading the socket once its buffer is full, and the
    // sender is held back by the network, never this thread.
    QByteArray chunk;
    bool finished = false;
    auto takeAvailable = [&] {
        if (!reader)
            return take(r->readAll());
        const qint64 piece = std::min<qint64>(kReadBufferBytes, reader->maximumPiece());
        while (stop == Stop::None && r->bytesAvailable() > 0 && !readerError && reader->hasRoom()) {
            chunk.resize(qsizetype(std::min(r->bytesAvailable(), piece)));
            const qint64 got = r->read(chunk.data(), chunk.size());
            if (got <= 0)
                break;
            chunk.resize(qsizetype(got));
            take(chunk);
            alive();
        }
        // The request ends once the reader has every byte, not when the last one reached the buffer.
        if (finished && (stop != Stop::None || r->bytesAvailable() == 0))
            loop.quit();
    };
    // The reader tells of room from its own threads; the bytes are handed over on this one.
    QObject roomNotices;
    auto stopNotices = qScopeGuard([reader] {
        if (reader)
            reader->setRoomNotice({});
    });
    if (reader)
        reader->setRoomNotice([&roomNotices, &takeAvailable] {
            QMetaObject::invokeMethod(&roomNotices, takeAvailable, Qt::QueuedConnection);
        });

    QObject::connect(r, &QNetworkReply::readyRead, &loop, [&] {
        alive();
        takeAvailable();
    });
    QObject::connect(r, &QNetworkReply::downloadProgress, &loop, [&](qint64 done, qint64 total) {
        alive();
        if (total > d->maximumReplySize)
            stopWith(Stop::TooLarge);
        else if (d->observer)
            d->observer->requestProgress(done, total);
    });
    QObject::connect(r, &QNetworkReply::uploadProgress, &loop, alive);
    QObject::connect(r, &QNetworkReply::requestSent, &loop, [&] {
        awaitingHead = !headSeen;
        alive();
        if (!reader || readerError)
            return;
        try {
            reader->requestSent();
        } catch (...) {
            readerError = std::current_exception();
            stopWith(Stop::ReaderFailed);
        }
    });
    QObject::connect(r, &QNetworkReply::metaDataChanged, &loop, [&] {
        headSeen = true;
        awaitingHead = false;
        alive();
    });
    QObject::connect(r, &QNetworkReply::encrypted, &loop, alive);
    QObject::connect(r, &QNetworkReply::sslErrors, &loop,
                     [&](const QList<QSslError>& errors) { sslErrors = errors; });
    QObject::connect(&idle, &QTimer::timeout, &loop, [&] { stopWith(Stop::TimedOut); });
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (d->observer && d->observer->cancelRequested())
            return stopWith(Stop::Cancelled);
        // A reader still busy with what it was handed is no silence of the service's.
        if (reader && stop == Stop::None && r->bytesAvailable() > 0) {
            alive();
            takeAvailable();
        }
    });
    QObject::connect(r, &QNetworkReply::finished, &loop, [&] {
        finished = true;
        if (!reader || stop != Stop::None)
            return loop.quit();
        takeAvailable();
    });

    idle.start();
    poll.start();
    if (!r->isFinished()) {
        // The window keeps painting but takes no clicks or keys unless the observer guards input itself.
        const bool observerGuardsInput = d->observer && d->observer->handlesUserInput();
        loop.exec(observerGuardsInput ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
    }
    idle.stop();
    poll.stop();
    if (stop == Stop::ReaderFailed)
        std::rethrow_exception(readerError);

    switch (stop) {
    case Stop::TimedOut:
        throw HttpError(HttpErrorTimedOut,
                        QStringLiteral("%1 did not answer for %2 seconds, so the request was stopped.")
                            .arg(host)
                            .arg(double(waitedFor.count()) / 1000.0));
    case Stop::Cancelled:
        throw HttpError(HttpErrorCancelled,
                        QStringLiteral("The request to %1 was cancelled by the user.").arg(host));
    case Stop::TooLarge:
        throw HttpError(HttpErrorReplyTooLarge,
                        QStringLiteral("The reply from %1 is larger than %2 MiB, so the request was stopped.")
                            .arg(host)
                            .arg(d->maximumReplySize / (qint64(1024) * 1024)));
    case Stop::None:
    case Stop::ReaderFailed:
        break;
    }

    const int status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (!isReplyWithStatus(r->error(), status))
        throw transportError(r->error(), host, sslErrors);

    const QByteArray rest = r->readAll();
    receivedBytes += rest.size();
    if (receivedBytes > d->maximumReplySize)
        throw HttpError(HttpErrorReplyTooLarge,
                        QStringLiteral("The reply from %1 is larger than %2 MiB, so the request was stopped.")
                            .arg(host)
                            .arg(d->maximumReplySize / (qint64(1024) * 1024)));

    // A connection that ends early without an error still leaves fewer bytes than announced.
    const QVariant announced = r->header(QNetworkRequest::ContentLengthHeader);
    if (announced.isValid() && !r->hasRawHeader("Content-Encoding") && receivedBytes < announced.toLongLong())
        throw transportError(QNetworkReply::RemoteHostClosedError, host, {});

    const QByteArray retryAfter = r->rawHeader("Retry-After").left(64);
    d->lastRetryAfter = retryAfter;
    if (!reader)
        return HttpReply{status, received + rest, retryAfter};
    toReader(rest);
    if (readerError)
        std::rethrow_exception(readerError);
    return HttpReply{status, QByteArray(), retryAfter};
}

} // namespace orvane
