#include "Startup.h"

#include "AppPaths.h"
#include "store/Schema.h"

namespace orvane {

QString lockPathFor(const QString& databasePath) {
    return databasePath + QStringLiteral(".lock");
}

StartupResult openLocalStore(const QString& folder, const QProcessEnvironment& env) {
    StartupResult result{Settings::load(settingsPathIn(folder), env), nullptr, nullptr};
    const QString path = databasePathIn(folder);

    // Two panels on one file would fail each other's downloads with "database is locked". A lock left by a
    // process that no longer runs is taken over; a running panel's lock never goes stale by age.
    auto lock = std::make_unique<QLockFile>(lockPathFor(path));
    lock->setStaleLockTime(0);
    if (lock->tryLock(0)) {
        result.lock = std::move(lock);
    } else if (lock->error() == QLockFile::LockFailedError) {
        throw AlreadyOpenError(5, QStringLiteral("The panel is already open on ") + path);
    }
    // A folder where no lock file can be made (read-only) is still opened: nothing can be written there.

    result.localDb = Database::open(path, result.settings.dbPassword, Database::OpenMode::Existing);
    // An empty or foreign file opens as a database without our tables; say so now, not at the first query.
    for (const TableDef& def : tableDefs()) {
        if (!result.localDb->tableExists(def.name))
            throw DbError(3078,
                          QStringLiteral("The database file %1 is not a database of this program: it has "
                                         "no table '%2'.")
                              .arg(path, def.name));
    }
    return result;
}

} // namespace orvane
