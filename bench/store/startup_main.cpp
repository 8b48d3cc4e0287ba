// orvane-admin's start-up steps (settings, the local file, the login window), ending as soon as the
// login window has been painted once: "SHOWN <ms>" on standard output. Usage: orvane-bench-startup FOLDER
// (the folder holds settings.ini or the ORVANE_* environment gives them, and the database file).
#include "login/frmLogin.h"
#include "startup/Startup.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <cstdio>

using namespace orvane;

namespace {

class FirstPaint : public QObject {
public:
    explicit FirstPaint(const QElapsedTimer& timer) : m_timer(timer) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !m_done) {
            m_done = true;
            std::printf("SHOWN %.2f\n", double(m_timer.nsecsElapsed()) / 1e6);
            std::fflush(stdout);
            QCoreApplication::exit(0);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    const QElapsedTimer& m_timer;
    bool m_done = false;
};

} // namespace

int main(int argc, char* argv[]) {
    QElapsedTimer timer;
    timer.start();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orvane Admin Panel"));
    if (argc < 2)
        return 2;
    StartupResult store = openLocalStore(QString::fromLocal8Bit(argv[1]));
    frmLogin login(*store.localDb, store.settings);
    FirstPaint paint(timer);
    login.installEventFilter(&paint);
    login.show();
    return QApplication::exec();
}
