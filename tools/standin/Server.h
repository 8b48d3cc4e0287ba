#pragma once

#include "Certificates.h"

#include <QTcpServer>

namespace standin {

class Service;

// Listens on loopback and hands each connection to its own Connection.
class Server : public QTcpServer {
    Q_OBJECT
public:
    Server(TlsIdentity identity, Service& service, QObject* parent = nullptr);

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    TlsIdentity m_identity;
    Service& m_service;
};

} // namespace standin
