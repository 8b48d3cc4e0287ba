#include "firstrun/FirstRunDialog.h"
#include "firstrun/StartQuestions.h"
#include "login/ReadyRowsAtStart.h"
#include "login/frmLogin.h"
#include "platform/widgets/MessageBox.h"
#include "startup/AppPaths.h"
#include "startup/KeyStore.h"
#include "startup/Startup.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QTimer>
#include <cstdio>
#include <optional>

using namespace orvane;

namespace {

int fail(const QString& message) {
    std::fprintf(stderr, "%s\n", qPrintable(message));
    MessageBox::show(nullptr, message, QCoreApplication::applicationName(), MessageBox::Icon::Critical);
    return 1;
}

// --help and --version answer on a terminal without a display (a package check, a support call), so they
// are read before QApplication, which needs a windowing system. The arguments are only parsed here: Qt's
// own options (-platform, -style) are QApplication's to take, so an option unknown here is no error.
std::optional<int> answerCommandLine(int& argc, char* argv[]) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments.append(QString::fromLocal8Bit(argv[i]));
    }
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Orvane Admin Panel: runs a store's mobile ordering app. Reads settings.ini and the encrypted\n"
        "database file Ferrow12.mdb beside the executable when settings.ini is there; otherwise\n"
        "~/.config/orvane/orvane-admin/settings.ini and ~/.local/share/orvane/orvane-admin/Ferrow12.mdb,\n"
        "made by a first-start dialog. Each setting can be overridden by the environment variable\n"
        "ORVANE_<KEY>. Qt's own options (-platform, -style) are taken as well."));
    // Not addHelpOption(): its --help-all would list Qt's options, which only a QApplication knows.
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Displays help on commandline options."));
    parser.addOption(help);
    const QCommandLineOption version = parser.addVersionOption();
    parser.parse(arguments);
    if (!parser.isSet(help) && !parser.isSet(version)) {
        return std::nullopt;
    }
    // The help text names the executable, which Qt learns from an application object.
    const QCoreApplication core(argc, argv);
    if (parser.isSet(help)) {
        std::fputs(qPrintable(parser.helpText()), stdout);
    } else {
        std::printf("orvane-admin %s\n", ORVANE_VERSION);
    }
    return 0;
}

} // namespace

int main(int argc, char* argv[]) {
    if (const std::optional<int> answered = answerCommandLine(argc, argv)) {
        return *answered;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orvane Admin Panel"));
    // Ties the window to its menu entry (Wayland finds the icon and name through it).
    QGuiApplication::setDesktopFileName(QStringLiteral("org.orvane.AdminPanel"));

    // Beside the program when settings.ini is there (a copied folder, a build), else the user's folders.
    const AppLocations where = locate(QApplication::applicationDirPath());
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    KeyStore keys;
    // No settings anywhere: the first start sets the panel up, or the user leaves it for now.
    if (!where.portable && !QFileInfo::exists(where.settingsPath) &&
        !env.contains(QStringLiteral("ORVANE_SERVICEHOST"))) {
        FirstRunDialog firstRun(where, keys);
        if (firstRun.exec() != QDialog::Accepted) {
            return 0;
        }
    }

    StartupResult store;
    bool quitChosen = false;
    try {
        // A file damaged past opening is offered for repair here; the damaged file is kept beside it. A lock
        // that no panel here holds is the owner's to overrule.
        store = openLocalStore(where, env, askRepairAtStart, &keys, [&quitChosen](const QString& question) {
            quitChosen = !askOpenAnyway(question);
            return !quitChosen;
        });
    } catch (const SettingsError& error) {
        return fail(error.message());
    } catch (const AppError& error) {
        // Quit after the lock's question needs no second box saying the same.
        if (quitChosen)
            return 1;
        return fail(error.description());
    }

    // The login window hands over to the main window, which lives on its own until it is closed.
    frmLogin login(*store.localDb, store.settings);
    login.show();
    Database& db = *store.localDb;
    QTimer::singleShot(0, &login, [&db] { makeReadyRowsAtStart(db); });
    return QApplication::exec();
}
