#pragma once

#include "platform/base/AppError.h"

#include <QString>
#include <exception>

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

// What a download knows of the room it needed when the disk filled: the file written, what the table
// holds ("orders"), the reply's bytes received and whether that was all of it.
struct DownloadRoom {
    QString databasePath;
    QString whatItHolds;
    qint64 replyBytes = 0;
    bool replyWhole = false;
};

// `error` as it stands, or, for a full disk (the engine's code 13), an error that names the folder, the
// room the download needed as far as it is known, the room free there now, and that the copy was kept.
std::exception_ptr namingTheRoom(std::exception_ptr error, const DownloadRoom& room);

// The service answered with a status other than 200: nothing was read and the local copy was kept.
// number() is the status; description() is the message the window shows as it stands.
class ServiceStatusError : public AppError {
public:
    ServiceStatusError(int status, const QString& whatWasKept);
};

} // namespace orvane
