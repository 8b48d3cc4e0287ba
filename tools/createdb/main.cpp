// Creates a new, empty, encrypted database file with the program's tables, readable by its owner only.
// Refuses to overwrite.
#include "platform/db/Database.h"
#include "startup/AppPaths.h"
#include "startup/Settings.h"
#include "store/Schema.h"

#include <QCoreApplication>
#include <QFile>
#include <cstdio>
#include <sys/stat.h>

using namespace orvane;

int main(int argc, char* argv[]) {
    // The file and the engine's journal beside it are made for their owner alone, as settings.ini is:
    // nothing else on the machine has a reason to read the store's data, even encrypted.
    ::umask(077);
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() > 2 || (args.size() == 2 && args.at(1).startsWith(u'-'))) {
        std::fprintf(stderr,
                     "usage: orvane-createdb [DATABASE_FILE]\n"
                     "Creates an empty encrypted database keyed with DbPassword (from settings.ini beside\n"
                     "this program or ORVANE_DBPASSWORD). Default file: Ferrow12.mdb beside this program.\n");
        return 2;
    }
    const QString folder = QCoreApplication::applicationDirPath();
    const QString path = args.size() == 2 ? args.at(1) : databasePathIn(folder);
    try {
        const Settings settings = Settings::read(settingsPathIn(folder));
        settings.requireDbPassword();
        auto db = Database::open(path, settings.dbPassword, Database::OpenMode::CreateNew);
        try {
            createSchema(*db);
        } catch (...) {
            db.reset();
            QFile::remove(path);
            throw;
        }
    } catch (const SettingsError& error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.message()));
        return 1;
    } catch (const DbError& error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.description()));
        return 1;
    }
    std::printf("Created %s\n", qPrintable(path));
    return 0;
}
