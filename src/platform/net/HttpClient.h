#pragma once

#include "platform/base/AppError.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <chrono>
#include <utility>

namespace orvane {

using HttpHeaders = QList<std::pair<QByteArray, QByteArray>>;

struct HttpReply {
    int status = 0;
    QByteArray body;
};

// A request that could not be sent or completed: no connection, refused, TLS failure, time-out,
// cancelled by the user, reply too large. The description names the host, never a secret or a URL
// that carries one.
class HttpError : public AppError {
public:
    using AppError::AppError;
};

// The numbers HttpError carries, one per kind of failure, so that a user can tell them apart.
enum HttpErrorNumber : int {
    HttpErrorBadAddress = 12005,
    HttpErrorHostNotFound = 12007,
    HttpErrorCancelled = 12017,
    HttpErrorTimedOut = 12002,
    HttpErrorCannotConnect = 12029,
    HttpErrorConnectionLost = 12030,
    HttpErrorSecureConnection = 12175,
    HttpErrorReplyTooLarge = 12176,
    HttpErrorCertificateFile = 12177,
    HttpErrorOther = 12000,
};

// Told about a request in flight, so that a window can show that it is busy and offer Cancel.
class HttpProgressObserver {
public:
    virtual ~HttpProgressObserver() = default;
    virtual void requestStarted() = 0;
    virtual void requestProgress(qint64 bytesDone, qint64 bytesTotal) = 0;
    virtual void requestFinished() = 0;
    // Polled while waiting; true ends the request as "cancelled by the user".
    virtual bool cancelRequested() = 0;
    // True when the observer itself keeps user input away from the windows (and lets its own Cancel
    // through); otherwise the client holds back all user input while it waits.
    virtual bool handlesUserInput() const { return false; }
};

// HTTPS and HTTP with certificate verification always on; the certificate authorities in the PEM file
// trustedCertificates (the TrustedCertificates setting; empty for none) are trusted besides the system's.
// Every call waits for the whole reply.
class HttpClient {
public:
    explicit HttpClient(const QString& trustedCertificates);
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // url is complete and already percent-encoded. Headers are sent in the order given.
    // Throws HttpError when the request cannot be sent or completed; any status is a reply.
    HttpReply send(const QByteArray& method, const QByteArray& url, const HttpHeaders& headers,
                   const QByteArray& body = QByteArray());

    // A request that exchanges no bytes for this long fails (default 30 s).
    void setIdleTimeout(std::chrono::milliseconds timeout);
    void setProgressObserver(HttpProgressObserver* observer);
    // A reply body larger than this fails (default 256 MiB).
    void setMaximumReplySize(qint64 bytes);

    static constexpr std::chrono::milliseconds defaultIdleTimeout{30000};
    static constexpr qint64 defaultMaximumReplySize = qint64(256) * 1024 * 1024;

private:
    struct Private;
    Private* d;
};

} // namespace orvane
