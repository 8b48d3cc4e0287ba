#include "DownloadErrors.h"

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

ServiceStatusError::ServiceStatusError(int status, const QString& whatWasKept)
    : AppError(status, QStringLiteral("The store service answered with status %1. The local copy of the %2 "
                                      "was kept.")
                           .arg(status)
                           .arg(whatWasKept)) {}

} // namespace orvane
