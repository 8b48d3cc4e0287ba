// Creates a new, empty, encrypted database file with the program's tables, readable by its owner only.
// Refuses to overwrite.
#include "platform/db/Database.h"
#include "startup/AppPaths.h"
#include "startup/Settings.h"
#include "store/Schema.h"

#include <QCommandLineParser>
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
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Creates an empty encrypted database keyed with DbPassword (from settings.ini beside\n"
        "this program or ORVANE_DBPASSWORD). Refuses to overwrite an existing file."));
    parser.addPositionalArgument(QStringLiteral("DATABASE_FILE"),
                                 QStringLiteral("The file to create (default: Ferrow12.mdb beside this program)."),
                                 QStringLiteral("[DATABASE_FILE]"));
    // Not addHelpOption(): its --help-all is no option of this tool, and would create the file.
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Displays help on commandline options."));
    parser.addOption(help);
    const QCommandLineOption version = parser.addVersionOption();
    // Parsed rather than processed: a wrong command line ends with status 2, as scripts calling the tool
    // have always seen, and the help goes to standard output only when it was asked for.
    const bool parsed = parser.parse(QCoreApplication::arguments());
    if (parsed && parser.isSet(help)) {
        std::fputs(qPrintable(parser.helpText()), stdout);
        return 0;
    }
    if (parsed && parser.isSet(version)) {
        std::printf("orvane-createdb %s\n", ORVANE_VERSION);
        return 0;
    }
    const QStringList files = parser.positionalArguments();
    if (!parsed || files.size() > 1) {
        const QString problem = parsed ? QStringLiteral("Only one database file can be given.") : parser.errorText();
        std::fprintf(stderr, "%s\n\n%s", qPrintable(problem), qPrintable(parser.helpText()));
        return 2;
    }
    const QString folder = QCoreApplication::applicationDirPath();
    const QString path = files.size() == 1 ? files.at(0) : databasePathIn(folder);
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
