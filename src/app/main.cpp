#include "login/ReadyRowsAtStart.h"
#include "login/frmLogin.h"
#include "platform/widgets/MessageBox.h"
#include "startup/AppPaths.h"
#include "startup/Startup.h"

#include <QApplication>
#include <QTimer>
#include <cstdio>

using namespace orvane;

namespace {

int fail(const QString& message) {
    std::fprintf(stderr, "%s\n", qPrintable(message));
    MessageBox::show(nullptr, message, QCoreApplication::applicationName(), MessageBox::Icon::Critical);
    return 1;
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orvane Admin Panel"));

    StartupResult store;
    try {
        // A file damaged past opening is offered for repair here; the damaged file is kept beside it.
        store = openLocalStore(QApplication::applicationDirPath(), QProcessEnvironment::systemEnvironment(),
                               [](const QString& question) {
                                   return MessageBox::ask(
                                       nullptr, question, QCoreApplication::applicationName(),
                                       QStringLiteral("Repair the local copy"), QStringLiteral("Quit"));
                               });
    } catch (const SettingsError& error) {
        return fail(error.message());
    } catch (const AppError& error) {
        return fail(error.description());
    }

    // The login window hands over to the main window, which lives on its own until it is closed.
    frmLogin login(*store.localDb, store.settings);
    login.show();
    Database& db = *store.localDb;
    QTimer::singleShot(0, &login, [&db] { makeReadyRowsAtStart(db); });
    return QApplication::exec();
}
