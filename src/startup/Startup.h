#pragma once

#include "Settings.h"
#include "platform/db/Database.h"

#include <QLockFile>
#include <memory>

namespace orvane {

// The database file is held by another running panel.
class AlreadyOpenError : public AppError {
public:
    using AppError::AppError;
};

// What start-up yields: the settings, the lock that keeps a second panel off the file, and the open local
// database (LocalDb). The database is declared last so that it closes before the lock is released.
struct StartupResult {
    Settings settings;
    std::unique_ptr<QLockFile> lock;
    std::unique_ptr<Database> localDb;
};

// The lock file beside the database file.
QString lockPathFor(const QString& databasePath);

// Loads the settings beside the executable, takes the lock beside the database file and opens the existing
// database file in that folder. Throws SettingsError, AlreadyOpenError or DbError; creates nothing but the
// lock file.
StartupResult openLocalStore(const QString& folder,
                             const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment());

} // namespace orvane
