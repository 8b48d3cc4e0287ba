#include "StandInProcess.h"

#include <QCoreApplication>
#include <stdexcept>

namespace orvane::bench {

StandInProcess::StandInProcess(qint64 lines, quint32 seed, const QDate& today) {
    start({QStringLiteral("--order-lines"), QString::number(lines), QStringLiteral("--seed"),
           QString::number(seed), QStringLiteral("--spread"), QStringLiteral("years"),
           QStringLiteral("--today"), today.toString(Qt::ISODate)});
}

StandInProcess::StandInProcess(const QString& ordersReply) {
    start({QStringLiteral("--order-lines"), QStringLiteral("1"), QStringLiteral("--orders-reply"),
           ordersReply});
}

void StandInProcess::start(QStringList arguments) {
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/orvane-standin");
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    arguments << QStringLiteral("--ca-out") << m_dir.filePath(QStringLiteral("ca.pem"));
    m_process.start(program, arguments);
    if (!m_process.waitForStarted(10000))
        throw std::runtime_error("cannot start " + program.toStdString());
    // Lines before READY are passed over. One wait for output may last 60 seconds, and a child
    // that exits early also ends in the exception.
    while (m_host.isEmpty()) {
        if (!m_process.canReadLine() && !m_process.waitForReadyRead(60000))
            throw std::runtime_error("the stand-in did not say READY");
        const QByteArray line = m_process.readLine().trimmed();
        if (line.startsWith("READY "))
            m_host = QString::fromLatin1(line.mid(6));
    }
}

StandInProcess::~StandInProcess() {
    // The child has to be gone before m_dir is destroyed and its folder removed.
    m_process.kill();
    m_process.waitForFinished(5000);
}

Settings StandInProcess::settings(const QString& dbPassword) const {
    Settings s;
    s.serviceHost = m_host;
    s.dbPassword = dbPassword;
    s.fcmServerKey = QStringLiteral("unused");
    s.trustedCertificates = m_dir.filePath(QStringLiteral("ca.pem"));
    return s;
}

} // namespace orvane::bench
