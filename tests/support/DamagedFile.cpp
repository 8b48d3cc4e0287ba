/*
 * Builds database pages worth damaging and then damages one: rows with long messages go in through
 * an open database, and a byte is later inverted directly in the closed file.
 */
#include "DamagedFile.h"

#include "platform/db/Database.h"
#include "store/RowWriter.h"

#include <QFile>
#include <QFileInfo>
#include <stdexcept>

namespace orvane::test {

QString longNotificationMessage(int id) {
    // The filler letter follows the id: 1 gives b, 25 gives z and 26 gives a.
    return QStringLiteral("Offer %1: ").arg(id) + QString(1800, QChar(u'a' + id % 26));
}

void addLongNotifications(Database& db, int count, const QDate& day) {
    Transaction transaction(db);
    RowWriter writer(db, QStringLiteral("Rack"));
    for (int id = 1; id <= count; ++id) {
        writer.addNew();
        writer.set(QStringLiteral("RackID"), id);
        writer.set(QStringLiteral("RackName"), QStringLiteral("Title %1").arg(id));
        writer.set(QStringLiteral("OM1"), longNotificationMessage(id));
        writer.set(QStringLiteral("OD1"), day);
        writer.update();
    }
    transaction.commit();
}

qint64 pageCount(const QString& path) {
    return QFileInfo(path).size() / kPageSize;
}

void flipByteInPage(const QString& path, qint64 pageNumber) {
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        throw std::runtime_error("cannot open the file to damage it");
    // Pages count from 1, so page 3 gives 2 * 4096 + 2048 = 10240.
    const qint64 offset = (pageNumber - 1) * kPageSize + kPageSize / 2;
    file.seek(offset);
    char byte = 0;
    file.getChar(&byte);
    // Reading moved the position one byte on; without seeking back, the next byte would be
    // overwritten.
    file.seek(offset);
    file.putChar(char(~byte));
}

} // namespace orvane::test
