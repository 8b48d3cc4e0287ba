#pragma once

#include <QDateTime>
#include <QString>

namespace orvane {

class Database;

// What a repair did: where the damaged file now lies and how many rows were carried over.
struct RepairResult {
    QString damagedCopyPath;
    int rackRows = 0;
    int loginRows = 0;
    bool rowsLost = false; // some rows of Rack or Login lay in pages that could not be read
};

// Replaces a damaged local database file with a new one under the same name and key. The damaged file is
// kept beside it as "<name>.damaged-<yyyyMMdd-HHmmss>"; nothing is deleted. The notification history
// (Rack, which exists only here) and the last sign-in time (Login) are copied row by row as far as they can
// be read; orders, items and groups come back with the next download. The open handle is moved to the new
// file, so every part that shares it goes on working.
class LocalCopyRepair {
public:
    LocalCopyRepair(Database& db, QString password);

    // now: the moment that names the damaged copy. Throws DbError; on failure the file in use is the one
    // that was open before (the damaged one), and no file of the user's has been removed.
    RepairResult run(const QDateTime& now);

    // For a file that cannot be opened at all (its first page or its list of tables is damaged): the file
    // is kept as its damaged copy and a new, empty file with the same password takes its name; nothing can
    // be copied over. Throws DbError as run() does; on failure the file is where it was.
    static RepairResult replaceUnreadable(const QString& path, const QString& password, const QDateTime& now);

    // For a file cut short (fewer pages than its first page names): the pages it has are read through a
    // copy beside it, padded to its full length with pages that read as damaged, and the notification
    // history and the last sign-in time are carried over from them as run() carries them; the padded copy
    // is removed. Throws DbError as run() does; on failure the file is where it was.
    static RepairResult replaceCutShort(const QString& path, const QString& password, qint64 namedPages,
                                        const QDateTime& now);

    // The name the damaged file is kept under.
    static QString damagedCopyPath(const QString& path, const QDateTime& now);

private:
    Database& m_db;
    QString m_password;
};

} // namespace orvane
