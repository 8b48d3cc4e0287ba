#include "Startup.h"

#include "AppPaths.h"
#include "KeyStore.h"
#include "platform/base/Clock.h"
#include "store/LocalCopyRepair.h"
#include "store/Schema.h"

#include <QFileInfo>

namespace orvane {

namespace {

// Takes the lock beside the database file, or says which running panel holds it.
std::unique_ptr<QLockFile> takeLock(const QString& databasePath) {
    // Two panels on one file would fail each other's downloads with "database is locked". A lock left by a
    // process that no longer runs is taken over; a running panel's lock never goes stale by age.
    auto lock = std::make_unique<QLockFile>(lockPathFor(databasePath));
    lock->setStaleLockTime(0);
    if (lock->tryLock(0))
        return lock;
    if (lock->error() != QLockFile::LockFailedError)
        return nullptr; // a folder where no lock file can be made (read-only) is still opened
    // A lock file without a process in it (empty after a crash while it was written, a full disk or a
    // copy tool) names no one who could still hold it. Removing it fails while a running panel has it
    // open, even one that has made it and not yet written it.
    qint64 pid = 0;
    QString host;
    QString application;
    if (!lock->getLockInfo(&pid, &host, &application) && lock->removeStaleLockFile() && lock->tryLock(0))
        return lock;
    throw AlreadyOpenError(5, QStringLiteral("The panel is already open on ") + databasePath);
}

QString repairQuestion(const QString& path, const DbError& error) {
    return error.description() +
           QStringLiteral(
               "\n\nRepair the local copy? The damaged file is kept beside it as %1, and a new, empty file "
               "is made with the same password. Nothing of the damaged file can be read, so the "
               "notification history and the last sign-in time stay only in it. Orders, items and groups "
               "are downloaded again with Refresh.")
               .arg(QFileInfo(path).fileName() + QStringLiteral(".damaged-<date>-<time>"));
}

// Takes the lock and opens the existing file at path with result.settings.dbPassword, offering a repair of a
// file damaged past opening.
void openDatabase(StartupResult& result, const QString& path, const RepairQuestion& askRepair) {
    result.lock = takeLock(path);

    const QString& password = result.settings.dbPassword;
    try {
        result.localDb = Database::open(path, password, Database::OpenMode::Existing);
    } catch (const DamagedDatabaseError& error) {
        if (!askRepair || !askRepair(repairQuestion(path, error)))
            throw;
        LocalCopyRepair::replaceUnreadable(path, password, Clock::now());
        result.localDb = Database::open(path, password, Database::OpenMode::Existing);
    }
    // An empty or foreign file opens as a database without our tables; say so now, not at the first query.
    for (const TableDef& def : tableDefs()) {
        if (!result.localDb->tableExists(def.name))
            throw DbError(3078,
                          QStringLiteral("The database file %1 is not a database of this program: it has "
                                         "no table '%2'.")
                              .arg(path, def.name));
    }
}

} // namespace

QString lockPathFor(const QString& databasePath) {
    return databasePath + QStringLiteral(".lock");
}

StartupResult openLocalStore(const QString& folder, const QProcessEnvironment& env,
                             const RepairQuestion& askRepair) {
    StartupResult result{Settings::load(settingsPathIn(folder), env), nullptr, nullptr};
    openDatabase(result, databasePathIn(folder), askRepair);
    return result;
}

StartupResult openLocalStore(const AppLocations& where, const QProcessEnvironment& env,
                             const RepairQuestion& askRepair, KeyStore* keys) {
    StartupResult result{Settings::read(where.settingsPath, env), nullptr, nullptr};
    Settings& settings = result.settings;
    settings.requireServiceHost();
    if (settings.dbPassword.isEmpty() && keys) {
        const KeyStore::Answer answer = keys->read(where.databasePath);
        if (answer.status == KeyStore::Status::Ok)
            settings.dbPassword = answer.secret;
        else if (answer.status == KeyStore::Status::Unavailable)
            throw SettingsError(
                QStringLiteral("The key of the local file %1 is kept in the system keyring, which could not be "
                               "used: %2\n\nUnlock the keyring (or start it) and open the panel again, or set "
                               "DbPassword in %3.")
                    .arg(where.databasePath, answer.error, where.settingsPath));
        else if (QFileInfo::exists(where.databasePath))
            throw SettingsError(
                QStringLiteral("The key of the local file %1 is neither in the system keyring nor set as "
                               "DbPassword in %2 or in the environment variable ORVANE_DBPASSWORD.")
                    .arg(where.databasePath, where.settingsPath));
    }
    settings.requireDbPassword();
    openDatabase(result, where.databasePath, askRepair);
    return result;
}

} // namespace orvane
