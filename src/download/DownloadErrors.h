#pragma once

#include "platform/base/AppError.h"

namespace orvane {

// A reply that the download cannot use: cut off, not JSON, not a list of records, or a record
// without a value that must be read as a number.
class ReplyError : public AppError {
public:
    enum Number : int {
        InvalidUseOfNull = 94, // a number read from an empty (null) member
        Unreadable = 13100,
        NotAList = 13101,
        RecordNotAnObject = 13102,
        MemberNotAValue = 13103,
    };
    using AppError::AppError;

    static ReplyError unreadable();
    static ReplyError notAList();
    static ReplyError recordNotAnObject(qsizetype record);
    static ReplyError nullNumber(qsizetype record, const QString& key);
    static ReplyError memberNotAValue(qsizetype record, const QString& key);
};

// The service answered with a status other than 200: nothing was read and the local copy was kept.
// number() is the status; description() is the message the window shows as it stands.
class ServiceStatusError : public AppError {
public:
    ServiceStatusError(int status, const QString& whatWasKept);
};

} // namespace orvane
