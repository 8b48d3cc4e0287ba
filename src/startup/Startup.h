#pragma once

#include "AppPaths.h"
#include "Settings.h"
#include "platform/db/Database.h"

#include <QLockFile>
#include <functional>
#include <memory>

namespace orvane {

// The database file is held by another running panel.
class AlreadyOpenError : public AppError {
public:
    using AppError::AppError;
};

class KeyStore;

// What start-up yields: the settings, the lock that keeps a second panel off the file, and the open local
// database (LocalDb). The database is declared last so that it closes before the lock is released.
struct StartupResult {
    Settings settings;
    std::unique_ptr<QLockFile> lock;
    std::unique_ptr<Database> localDb;
};

// The lock file beside the database file.
QString lockPathFor(const QString& databasePath);

// Asked when the database file is damaged past opening (its first page or its list of tables): the
// question explains what is wrong and what a repair does; true to repair.
using RepairQuestion = std::function<bool(const QString& question)>;

// Asked when the lock file is held by no panel that this computer can see (one that names another
// computer, or one that cannot be read): the question names the file, the computer and the time the lock
// was taken; true to open anyway. Without it, or with false, start-up throws AlreadyOpenError.
using OpenAnywayQuestion = std::function<bool(const QString& question)>;

// Whether the lock file's content can be read, and why not (the reason, for the message). Tests that run
// as root, who reads every file, stand in a reader that is refused as a user would be; an empty one puts
// back the real one.
using LockFileReader = std::function<bool(const QString& path, QString* why)>;
void setLockFileReaderForTests(LockFileReader reader);

// Loads the settings beside the executable, takes the lock beside the database file and opens the existing
// database file in that folder. A lock file that names no running process, or that names none at all
// (empty after a crash or a full disk), is stale and taken over; one that names another computer or cannot
// be read is taken over when askOpenAnyway agrees. Throws SettingsError,
// AlreadyOpenError or DbError; creates nothing but the lock file, unless askRepair agrees to repair a
// damaged file (LocalCopyRepair::replaceUnreadable), which is then opened in its place.
StartupResult openLocalStore(const QString& folder,
                             const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment(),
                             const RepairQuestion& askRepair = {},
                             const OpenAnywayQuestion& askOpenAnyway = {});

// The same for the files where locate() found them. ServiceHost must be set; the database's key is
// DbPassword (settings file or ORVANE_DBPASSWORD) when it is set, and only otherwise the entry of the
// database file's path in the system keyring (keys; none: no keyring). Every message names the real paths.
StartupResult openLocalStore(const AppLocations& where, const QProcessEnvironment& env,
                             const RepairQuestion& askRepair, KeyStore* keys,
                             const OpenAnywayQuestion& askOpenAnyway = {});

} // namespace orvane
