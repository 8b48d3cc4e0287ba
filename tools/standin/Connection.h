#pragma once

#include "Certificates.h"
#include "Exchange.h"

#include <QObject>
#include <QPointer>
#include <QSslSocket>
#include <QTimer>

class QSocketNotifier;

namespace standin {

class Service;

// One client connection. It looks at the first byte before taking the socket: a TLS handshake
// starts with 0x16, so the same port serves HTTPS and plain HTTP. Requests are answered in order.
class Connection : public QObject {
    Q_OBJECT
public:
    Connection(qintptr descriptor, const TlsIdentity& identity, Service& service, QObject* parent);

private:
    void sniff();
    void readMore();
    void process();
    bool parseHead(qsizetype headEnd);
    void respond(const Response& response, bool closeAfter);
    void pump();
    void finish();

    qintptr m_descriptor;
    const TlsIdentity& m_identity;
    Service& m_service;
    QSocketNotifier* m_notifier = nullptr;
    QSslSocket* m_socket = nullptr;
    bool m_tls = false;

    QByteArray m_in;
    bool m_haveHead = false;
    qint64 m_contentLength = 0;
    bool m_closeAfter = false;
    Request m_request;

    bool m_busy = false; // a reply is still going out (stream, trickle) or will never come (silent)
    std::function<QByteArray()> m_stream;
    QByteArray m_trickle;
    std::function<QByteArray()> m_trickleStream; // a streamed body still to trickle out
    int m_trickleBytes = 16;
    QTimer m_trickleTimer;
};

} // namespace standin
