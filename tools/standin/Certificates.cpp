/*
 * Gives the test server its TLS identity, either freshly made or read from given files.
 * makeTestIdentity runs the openssl program three times in one folder: for an authority, for a
 * server key with a signing request, and for the signed certificate, which needs the files of the
 * first two steps. The result then goes through loadIdentity, the same path that given files take.
 * A step that fails throws std::runtime_error.
 */
#include "Certificates.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <stdexcept>

namespace standin {

using namespace Qt::Literals::StringLiterals;

namespace {

void openssl(const QString& folder, const QStringList& args) {
    QProcess process;
    process.setWorkingDirectory(folder);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("openssl"), args);
    // The merged channels put openssl's own error text into the exception. waitForFinished also
    // gives false when the program can't be started, or after sixty seconds.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        throw std::runtime_error("openssl " + args.join(u' ').toStdString() +
                                 " failed: " + process.readAll().toStdString());
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    return file.readAll();
}

QSslKey readKey(const QString& path) {
    const QByteArray pem = readFile(path);
    // QSslKey has to be told the algorithm and comes out null on a mismatch, so both are tried.
    // Keys made here are EC; RSA can come from given files.
    for (QSsl::KeyAlgorithm algorithm : {QSsl::Ec, QSsl::Rsa}) {
        QSslKey key(pem, algorithm, QSsl::Pem);
        if (!key.isNull())
            return key;
    }
    throw std::runtime_error("cannot read the private key " + path.toStdString());
}

} // namespace

TlsIdentity makeTestIdentity(const QString& folder) {
    const QString curve = QStringLiteral("ec_paramgen_curve:prime256v1");
    openssl(folder, {u"req"_s, u"-x509"_s, u"-newkey"_s, u"ec"_s, u"-pkeyopt"_s, curve, u"-nodes"_s,
                     u"-keyout"_s, u"ca.key"_s, u"-out"_s, u"ca.pem"_s, u"-days"_s, u"3650"_s, u"-subj"_s,
                     u"/CN=Orvane Stand-in Test CA"_s, u"-addext"_s, u"basicConstraints=critical,CA:TRUE"_s,
                     u"-addext"_s, u"keyUsage=critical,keyCertSign,cRLSign"_s});
    openssl(folder, {u"req"_s, u"-newkey"_s, u"ec"_s, u"-pkeyopt"_s, curve, u"-nodes"_s, u"-keyout"_s,
                     u"server.key"_s, u"-out"_s, u"server.csr"_s, u"-subj"_s, u"/CN=127.0.0.1"_s});
    QFile ext(QDir(folder).filePath(u"server.ext"_s));
    if (!ext.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot write in " + folder.toStdString());
    ext.write("subjectAltName=IP:127.0.0.1,IP:::1,DNS:localhost\n"
              "basicConstraints=critical,CA:FALSE\n"
              "keyUsage=critical,digitalSignature\n"
              "extendedKeyUsage=serverAuth\n");
    // The buffered text must be written out before openssl reads server.ext.
    ext.close();
    // Between 1 and 2^30, so never zero. The authority's name is the same in every run, and a
    // random serial keeps the certificates of different runs apart.
    const QString serial = QString::number(QRandomGenerator::global()->bounded(1u << 30) + 1u);
    openssl(folder, {u"x509"_s, u"-req"_s, u"-in"_s, u"server.csr"_s, u"-CA"_s, u"ca.pem"_s, u"-CAkey"_s,
                     u"ca.key"_s, u"-set_serial"_s, serial, u"-days"_s, u"825"_s, u"-extfile"_s,
                     u"server.ext"_s, u"-out"_s, u"server.pem"_s});
    const QDir dir(folder);
    return loadIdentity(dir.filePath(u"server.pem"_s), dir.filePath(u"server.key"_s),
                        dir.filePath(u"ca.pem"_s));
}

TlsIdentity loadIdentity(const QString& certPath, const QString& keyPath, const QString& caPemPath) {
    TlsIdentity identity;
    const QList<QSslCertificate> certificates = QSslCertificate::fromData(readFile(certPath), QSsl::Pem);
    if (certificates.isEmpty())
        throw std::runtime_error("no certificate in " + certPath.toStdString());
    // The server's own certificate comes first; mid(1) is empty when no intermediates follow.
    identity.certificate = certificates.first();
    identity.chain = certificates.mid(1);
    identity.key = readKey(keyPath);
    identity.caPemPath = caPemPath;
    return identity;
}

} // namespace standin
