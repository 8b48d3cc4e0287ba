#pragma once

#include "platform/base/AppError.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <chrono>
#include <functional>
#include <utility>

namespace orvane {

using HttpHeaders = QList<std::pair<QByteArray, QByteArray>>;

struct HttpReply {
    int status = 0;
    QByteArray body;
    // The reply's Retry-After header as sent (seconds or an HTTP date), empty when there was none.
    QByteArray retryAfter{};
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
    // Records of a reply that a download has written so far, and what they are ("order lines").
    virtual void recordsWritten(qint64 count, const QString& whatTheyAre) {
        Q_UNUSED(count);
        Q_UNUSED(whatTheyAre);
    }
    // Polled while waiting; true ends the request as "cancelled by the user".
    virtual bool cancelRequested() = 0;
    // A Cancel was taken, and the work under way is being stopped: one step of it may take a while.
    virtual void cancelling() {}
    // A Cancel came once the new copy of `whatItHolds` was being saved: that copy is kept.
    virtual void cancelTooLate(const QString& whatItHolds) { Q_UNUSED(whatItHolds); }
    // True when the observer itself keeps user input away from the windows (and lets its own Cancel
    // through); otherwise the client holds back all user input while it waits.
    virtual bool handlesUserInput() const { return false; }
};

// Tells an observer that work is under way from its start until the scope ends, on every path out of it.
// Scopes nest: a request inside a longer piece of work (a download that still writes after the last byte)
// keeps the observer busy until the outer scope ends.
class BusyScope {
public:
    explicit BusyScope(HttpProgressObserver* observer) : m_observer(observer) {
        if (m_observer)
            m_observer->requestStarted();
    }
    ~BusyScope() {
        if (m_observer)
            m_observer->requestFinished();
    }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    HttpProgressObserver* m_observer;
};

// Takes a reply's body piece by piece while it arrives, so that a large reply is never held whole.
class ReplyReader {
public:
    virtual ~ReplyReader() = default;
    // Once the request has gone out whole, before the reply's head: a reader may start work that only
    // a request the service received makes worth doing. Not called for a request that never went out.
    virtual void requestSent() {}
    // Once, when the reply's status is known, before its first byte.
    virtual void replyStarted(int status) = 0;
    // The body's bytes in order. An exception thrown here ends the request and reaches the caller.
    virtual void replyData(const char* data, qsizetype size) = 0;
    // The same bytes in a buffer the reader may keep: a reader that hands bytes to another thread takes
    // them without a copy, and gives buffers it is done with back through spareBuffer().
    virtual void replyBuffer(QByteArray&& bytes) { replyData(bytes.constData(), bytes.size()); }
    virtual QByteArray spareBuffer() { return {}; }

    // A reader that works on threads of its own holds the sender back without holding the caller: while
    // it has no room, the client leaves the reply unread (the network's buffers then fill and the sender
    // waits), and reads again once the reader calls the function given to setRoomNotice, from any thread.
    // With room, the reader takes up to maximumPiece() bytes without waiting.
    virtual bool hasRoom() const { return true; }
    virtual qsizetype maximumPiece() const { return qsizetype(1) << 20; }
    // Cleared (an empty function) by the client before its request ends; the reader must not call it after.
    virtual void setRoomNotice(const std::function<void()>& notice) { Q_UNUSED(notice); }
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

    // The same, but the body goes to `reader` as it arrives (the reply returned has an empty body);
    // the read buffer stays small, so that a fast sender is held back while the reader works.
    HttpReply send(const QByteArray& method, const QByteArray& url, const HttpHeaders& headers,
                   ReplyReader& reader);

    // A request that exchanges no bytes for this long fails (default 30 s).
    void setIdleTimeout(std::chrono::milliseconds timeout);
    // How long the service may take, once the request is sent, until its reply's head has come
    // (default: the idle time-out). Until then the idle time-out does not apply.
    void setFirstByteTimeout(std::chrono::milliseconds timeout);
    void setProgressObserver(HttpProgressObserver* observer);
    HttpProgressObserver* progressObserver() const;
    // A reply body larger than this fails (default 256 MiB).
    void setMaximumReplySize(qint64 bytes);
    // The Retry-After header of the last reply whose head came (seconds or an HTTP date), empty for none:
    // what a failed download that gave its reply to a reader was told.
    QByteArray lastRetryAfter() const;

    static constexpr std::chrono::milliseconds defaultIdleTimeout{30000};
    static constexpr qint64 defaultMaximumReplySize = qint64(256) * 1024 * 1024;

private:
    HttpReply exchange(const QByteArray& method, const QByteArray& url, const HttpHeaders& headers,
                       const QByteArray& body, ReplyReader* reader);

    struct Private;
    Private* d;
};

} // namespace orvane
