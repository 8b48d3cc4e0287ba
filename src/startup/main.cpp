/*
 * Opens the local store beside the executable and, once that succeeds, shows a placeholder window;
 * a settings or database error ends the run with exit code 1.
 */
#include "AppPaths.h"
#include "Startup.h"
#include "platform/MessageBox.h"

#include <QApplication>
#include <QLabel>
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

    // Declared outside the try block so that the lock and the open database last until the event
    // loop ends.
    StartupResult store;
    try {
        // Without a repair question, a damaged file is left as it is and its error is rethrown.
        store = openLocalStore(QApplication::applicationDirPath());
    } catch (const SettingsError& error) {
        return fail(error.message());
    } catch (const DbError& error) {
        return fail(error.description());
    }

    QLabel window(QStringLiteral("The store is not signed in."));
    window.setWindowTitle(QApplication::applicationName());
    window.setMinimumSize(480, 200);
    window.setAlignment(Qt::AlignCenter);
    window.show();
    return QApplication::exec();
}
