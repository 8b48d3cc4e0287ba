/*
 * Makes a Connection for each incoming socket, handing it the identity, the service and itself as
 * parent.
 */
#include "Server.h"

#include "Connection.h"

namespace standin {

Server::Server(TlsIdentity identity, Service& service, QObject* parent)
    : QTcpServer(parent), m_identity(std::move(identity)), m_service(service) {}

void Server::incomingConnection(qintptr descriptor) {
    new Connection(descriptor, m_identity, m_service, this);
}

} // namespace standin
