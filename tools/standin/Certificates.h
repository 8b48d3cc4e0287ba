#pragma once

#include <QList>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>

namespace standin {

// The server's certificate and key, and the chain sent with it.
struct TlsIdentity {
    QSslCertificate certificate;
    QSslKey key;
    QList<QSslCertificate> chain;
    QString caPemPath; // the authority the clients must trust
};

// Makes a throw-away test authority and a server certificate for 127.0.0.1 and localhost with the
// openssl command, in folder. These keys are test data and protect nothing.
TlsIdentity makeTestIdentity(const QString& folder);
// Takes a given certificate (PEM, the server's first, then any intermediates), key and authority.
TlsIdentity loadIdentity(const QString& certPath, const QString& keyPath, const QString& caPemPath);

} // namespace standin
