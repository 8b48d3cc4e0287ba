#pragma once

#include "Settings.h"
#include "platform/db/Database.h"

#include <memory>

namespace orvane {

// What start-up yields: the settings and the open local database (LocalDb).
struct StartupResult {
    Settings settings;
    std::unique_ptr<Database> localDb;
};

// Loads the settings beside the executable and opens the existing database file in that folder.
// Throws SettingsError or DbError; creates and changes nothing.
StartupResult openLocalStore(const QString& folder,
                             const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment());

} // namespace orvane
