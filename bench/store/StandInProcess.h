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
    ~StandInProcess();

    // ServiceHost and TrustedCertificates of the running stand-in; DbPassword `dbPassword`.
    Settings settings(const QString& dbPassword) const;
    static QString companyId() { return QStringLiteral("105"); }

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    QString m_host;
};

} // namespace orvane::bench
