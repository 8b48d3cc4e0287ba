#include "Startup.h"

#include "AppPaths.h"
#include "KeyStore.h"
#include "platform/base/Clock.h"
#include "store/LocalCopyRepair.h"
#include "store/Schema.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

namespace orvane {

namespace {

LockFileReader& lockFileReader() {
    static LockFileReader reader;
    return reader;
}

// Whether the lock file's content can be read at all (a folder of another owner, mode 000 cannot).
bool canReadLockFile(const QString& path, QString* why) {
    if (const LockFileReader& reader = lockFileReader())
        return reader(path, why);
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        return true;
    *why = file.errorString();
    return false;
}

QString lockTimeText(const QString& lockPath) {
    const QDateTime taken = QFileInfo(lockPath).lastModified();
    return taken.isValid() ? taken.toString(QStringLiteral("dd-MM-yyyy HH:mm:ss"))
                           : QStringLiteral("an unknown time");
}

// A lock that no panel on this computer holds, or of which that cannot be told: the owner decides.
// holder: who took it, as far as is known ("the panel on till-2", "a panel on a computer that cannot be
// told").
void askToOpenAnyway(const QString& databasePath, const QString& lockPath, const QString& holder,
                     const QString& why, const OpenAnywayQuestion& askOpenAnyway) {
    const QString taken = lockTimeText(lockPath);
    const QString question =
        QStringLiteral(
            "The local file %1 is locked: the lock file %2 was taken by %3 at %4. %5\n\nIf that "
            "panel is closed (it may have ended without removing its lock, or the folder was copied "
            "from its computer), choose Open anyway. While it is open, two panels on one file spoil "
            "each other's downloads: choose Quit.")
            .arg(databasePath, lockPath, holder, taken, why);
    if (askOpenAnyway && askOpenAnyway(question))
        return;
    throw AlreadyOpenError(5,
                           QStringLiteral("The panel is already open on %1 (the lock file %2 was taken by %3 "
                                          "at %4).")
                               .arg(databasePath, lockPath, holder, taken));
}

// Takes the lock beside the database file, or says which running panel holds it.
std::unique_ptr<QLockFile> takeLock(const QString& databasePath, const OpenAnywayQuestion& askOpenAnyway) {
    // Two panels on one file would fail each other's downloads with "database is locked". A lock left by a
    // process that no longer runs is taken over; a running panel's lock never goes stale by age.
    const QString lockPath = lockPathFor(databasePath);
    auto lock = std::make_unique<QLockFile>(lockPath);
    lock->setStaleLockTime(0);
    if (lock->tryLock(0))
        return lock;
    if (lock->error() != QLockFile::LockFailedError)
        return nullptr; // a folder where no lock file can be made (read-only) is still opened
    QString why;
    if (!canReadLockFile(lockPath, &why)) {
        // Who holds it cannot be known: not even a panel of this computer can be told from none.
        askToOpenAnyway(databasePath, lockPath, QStringLiteral("a panel on a computer that cannot be told"),
                        QStringLiteral("The lock file cannot be read (%1), so whether that panel still runs, "
                                       "here or elsewhere, cannot be seen.")
                            .arg(why),
                        askOpenAnyway);
        QFile::remove(lockPath);
        if (!lock->tryLock(0))
            return nullptr; // a folder of another owner: opened without a lock, as the owner chose
        return lock;
    }
    // A lock file without a process in it (empty after a crash while it was written, a full disk or a
    // copy tool) names no one who could still hold it. Removing it fails while a running panel has it
    // open, even one that has made it and not yet written it.
    qint64 pid = 0;
    QString host;
    QString application;
    if (!lock->getLockInfo(&pid, &host, &application)) {
        if (lock->removeStaleLockFile() && lock->tryLock(0))
            return lock;
        throw AlreadyOpenError(5, QStringLiteral("The panel is already open on ") + databasePath);
    }
    // Of a lock taken on this computer, QLockFile has already seen that its process still runs.
    if (host.isEmpty() || host == QSysInfo::machineHostName())
        throw AlreadyOpenError(5, QStringLiteral("The panel is already open on ") + databasePath);
    // Another computer's process cannot be seen from here (a shared drive, a copied portable folder).
    askToOpenAnyway(
        databasePath, lockPath, QStringLiteral("the panel on ") + host,
        QStringLiteral("No panel on this computer holds it, and whether that panel still runs on %1 "
                       "cannot be seen from here.")
            .arg(host),
        askOpenAnyway);
    if (lock->removeStaleLockFile() && lock->tryLock(0))
        return lock;
    QFile::remove(lockPath);
    if (!lock->tryLock(0))
        return nullptr;
    return lock;
}

QString cutShortRepairQuestion(const QString& path, const CutShortDatabaseError& error) {
    return error.description() +
           QStringLiteral(
               "\n\nRepair the local copy? The damaged file is kept beside it as %1, and a new file is made "
               "with the same password, holding the notification history and the last sign-in time as far "
               "as the %2 pages the file has hold them. Orders, items and groups are downloaded again with "
               "Refresh.")
               .arg(QFileInfo(path).fileName() + QStringLiteral(".damaged-<date>-<time>"),
                    QString::number(error.pages()));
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
void openDatabase(StartupResult& result, const QString& path, const RepairQuestion& askRepair,
                  const OpenAnywayQuestion& askOpenAnyway) {
    result.lock = takeLock(path, askOpenAnyway);

    const QString& password = result.settings.dbPassword;
    const QString& keySource = result.settings.dbPasswordSource;
    try {
        result.localDb = Database::open(path, password, Database::OpenMode::Existing, keySource);
    } catch (const CutShortDatabaseError& error) {
        if (!askRepair || !askRepair(cutShortRepairQuestion(path, error)))
            throw;
        LocalCopyRepair::replaceCutShort(path, password, error.namedPages(), Clock::now());
        result.localDb = Database::open(path, password, Database::OpenMode::Existing, keySource);
    } catch (const DamagedDatabaseError& error) {
        if (!askRepair || !askRepair(repairQuestion(path, error)))
            throw;
        LocalCopyRepair::replaceUnreadable(path, password, Clock::now());
        result.localDb = Database::open(path, password, Database::OpenMode::Existing, keySource);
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

void setLockFileReaderForTests(LockFileReader reader) {
    lockFileReader() = std::move(reader);
}

StartupResult openLocalStore(const QString& folder, const QProcessEnvironment& env,
                             const RepairQuestion& askRepair, const OpenAnywayQuestion& askOpenAnyway) {
    StartupResult result{Settings::load(settingsPathIn(folder), env), nullptr, nullptr};
    openDatabase(result, databasePathIn(folder), askRepair, askOpenAnyway);
    return result;
}

StartupResult openLocalStore(const AppLocations& where, const QProcessEnvironment& env,
                             const RepairQuestion& askRepair, KeyStore* keys,
                             const OpenAnywayQuestion& askOpenAnyway) {
    StartupResult result{Settings::read(where.settingsPath, env), nullptr, nullptr};
    Settings& settings = result.settings;
    settings.requireServiceHost();
    if (settings.dbPassword.isEmpty() && keys) {
        const KeyStore::Answer answer = keys->read(where.databasePath);
        if (answer.status == KeyStore::Status::Ok) {
            settings.dbPassword = answer.secret;
            settings.dbPasswordSource = QStringLiteral("the key in the system keyring (service %1, entry %2)")
                                            .arg(keys->service(), where.databasePath);
        } else if (answer.status == KeyStore::Status::Unavailable)
            throw SettingsError(
                QStringLiteral(
                    "The key of the local file %1 is kept in the system keyring, which could not be "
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
    openDatabase(result, where.databasePath, askRepair, askOpenAnyway);
    return result;
}

} // namespace orvane
