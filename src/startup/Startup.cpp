#include "Startup.h"

#include "AppPaths.h"
#include "store/Schema.h"

namespace orvane {

StartupResult openLocalStore(const QString& folder, const QProcessEnvironment& env) {
    StartupResult result{Settings::load(settingsPathIn(folder), env), nullptr};
    result.localDb = Database::open(databasePathIn(folder), result.settings.dbPassword, Database::OpenMode::Existing);
    // An empty or foreign file opens as a database without our tables; say so now, not at the first query.
    for (const TableDef& def : tableDefs()) {
        if (!result.localDb->tableExists(def.name))
            throw DbError(3078, QStringLiteral("The database file %1 has no table '%2'.")
                                    .arg(databasePathIn(folder), def.name));
    }
    return result;
}

} // namespace orvane
