#pragma once

#include "startup/Settings.h"

#include <QDate>
#include <QProcess>
#include <QTemporaryDir>

namespace orvane::bench {

// orvane-standin serving a generated store of `lines` order lines spread over two years, on loopback.
class StandInProcess {
public:
    StandInProcess(qint64 lines, quint32 seed, const QDate& today);
    // A small generated store whose orders reply is the file's bytes, made before (orvane-standin
    // --orders-reply): a download timed against it times no making of the reply.
    explicit StandInProcess(const QString& ordersReply);
    ~StandInProcess();

    // ServiceHost and TrustedCertificates of the running stand-in; DbPassword `dbPassword`.
    Settings settings(const QString& dbPassword) const;
    static QString companyId() { return QStringLiteral("105"); }

private:
    void start(QStringList arguments);

    QTemporaryDir m_dir;
    QProcess m_process;
    QString m_host;
};

} // namespace orvane::bench
