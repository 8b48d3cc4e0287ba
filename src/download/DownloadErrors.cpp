/*
 * Builds the errors shown when a download fails: a reply that cannot be used, a full disk, or an
 * answer with a refusing status. Each message built here says that the local copy was kept, so it
 * may be thrown only where the table is left, or rolled back, as it was. The ReplyError functions
 * pair a number with its wording, while namingTheRoom rewrites an error already caught and returns
 * it instead of throwing.
 */
#include "DownloadErrors.h"

#include "platform/db/Database.h"

#include <QFileInfo>
#include <QLocale>
#include <QStorageInfo>

namespace orvane {

ReplyError ReplyError::unreadable() {
    return ReplyError(Unreadable,
                      QStringLiteral("The store service's reply could not be read: it is cut off or is "
                                     "not JSON. The local copy was kept."));
}

ReplyError ReplyError::notAList() {
    return ReplyError(NotAList,
                      QStringLiteral("The store service's reply is not a list of records. The local copy "
                                     "was kept."));
}

ReplyError ReplyError::recordNotAnObject(qsizetype record) {
    return ReplyError(RecordNotAnObject,
                      QStringLiteral("Record %1 of the store service's reply is not an object. "
                                     "The local copy was kept.")
                          .arg(record));
}

// The record goes in first and the key last, so a percent sign in the key is not taken for a place
// still to fill.
ReplyError ReplyError::nullNumber(qsizetype record, const QString& key) {
    return ReplyError(InvalidUseOfNull,
                      QStringLiteral("Invalid use of Null: record %1 of the store service's reply "
                                     "has no value for \"%2\". The local copy was kept.")
                          .arg(record)
                          .arg(key));
}

ReplyError ReplyError::memberNotAValue(qsizetype record, const QString& key) {
    return ReplyError(MemberNotAValue,
                      QStringLiteral("Record %1 of the store service's reply holds a list or an "
                                     "object in \"%2\". The local copy was kept.")
                          .arg(record)
                          .arg(key));
}

namespace {

// The C locale and base 1024 give the same text on every machine: 1572864 bytes read as "1.5 MB".
QString sizeText(qint64 bytes) {
    return QLocale::c().formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat);
}

} // namespace

std::exception_ptr namingTheRoom(std::exception_ptr error, const DownloadRoom& room) {
    constexpr int kFull = 13; // the engine's "database or disk is full"
    try {
        // Only rethrowing shows which type the pointer holds; it must not be null.
        std::rethrow_exception(error);
    } catch (const DbError& dbError) {
        // The low byte is the primary code, so extended codes count too: 269 is 256 + 13 and
        // passes, while 3421 leaves 93 and goes back unchanged.
        if ((dbError.number() & 0xff) != kFull)
            return error;
        const QString folder = QFileInfo(room.databasePath).absolutePath();
        QString needed;
        // Each optional sentence brings its own leading blank, so one left out leaves no gap.
        if (room.replyBytes > 0)
            needed = room.replyWhole
                         ? QStringLiteral(" The reply is %1: the download needs about that much room in the "
                                          "folder, and more while it writes.")
                               .arg(sizeText(room.replyBytes))
                         : QStringLiteral(
                               " The download needs more room than the %1 of the reply received so far.")
                               .arg(sizeText(room.replyBytes));
        const QStorageInfo disk(folder);
        const QString free =
            disk.isValid() ? QStringLiteral(" %1 is free there now.").arg(sizeText(disk.bytesAvailable()))
                           : QString();
        // The number keeps its extended bits. A single arg call fills all the places in one pass,
        // so a folder named "%4" stays as it is.
        return std::make_exception_ptr(DbError(
            dbError.number(),
            QStringLiteral("The disk is full: the %1 could not be written into %2 in the folder %3.%4%5 "
                           "Make room there and download again. The local copy of the %1 was kept.")
                .arg(room.whatItHolds, QFileInfo(room.databasePath).fileName(), folder, needed, free)));
    } catch (...) {
        return error;
    }
}

ServiceStatusError::ServiceStatusError(int status, const QString& whatWasKept)
    : AppError(status, QStringLiteral("The store service answered with status %1. The local copy of the %2 "
                                      "was kept.")
                           .arg(status)
                           .arg(whatWasKept)) {}

} // namespace orvane
