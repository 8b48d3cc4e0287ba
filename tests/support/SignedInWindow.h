#pragma once

#include "TestDatabase.h"
#include "mainwindow/frmAccounts.h"
#include "platform/base/Clock.h"
#include "platform/db/Database.h"
#include "platform/widgets/MessageBox.h"
#include "startup/Settings.h"
#include "startup/StoreProfile.h"
#include "views/columns/SalesCopy.h"

#include <QCoreApplication>
#include <QTest>
#include <memory>

namespace orvane::test {

// Lets the sales columns the window reads behind it be read, and takes in the end of the reading as the
// window's event loop would: a sales panel in view that waited for them loads.
inline void readSalesColumns(frmAccounts& window) {
    SalesCopy* copy = window.panelOf(0)->salesCopy();
    while (copy && copy->reading()) {
        copy->waitForReading();
        QCoreApplication::sendPostedEvents();
    }
}

// The store the main-window tests sign in as.
inline StoreProfile sampleProfile() {
    StoreProfile profile;
    profile.userId = 105;
    profile.companyId = 105;
    profile.appName = QStringLiteral("Corner Grocer");
    profile.companyName = QStringLiteral("Corner Grocer Ltd");
    profile.minimumOrder = QStringLiteral("150.00");
    return profile;
}

// The main window as signing in opens it, shown and exposed, and kept when closed so that a test can
// still look at it.
inline std::unique_ptr<frmAccounts> openMainWindow(Database& db, const Settings& settings,
                                                   const StoreProfile& profile = sampleProfile()) {
    auto window = std::make_unique<frmAccounts>(db, settings, profile);
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get()))
        qWarning("window not exposed");
    // As an owner finds it a moment after signing in: the panel in view filled from the columns.
    readSalesColumns(*window);
    return window;
}

// What the main-window tests share: message boxes recorded instead of shown, the names of the loaders the
// window ran, the clock at 14-05-2026 14:05, and a fresh database file for each test function. A test
// calls start() from initTestCase, newStore() from init and endStore() from cleanup.
class MainWindowFixture {
public:
    void start() {
        MessageBox::setRecording(true);
        frmAccounts::setDispatchObserver([this](const QString& name) { ran.append(name); });
        Clock::setForTests(QDateTime(QDate(2026, 5, 14), QTime(14, 5)));
    }
    void newStore() {
        store = std::make_unique<TestDatabase>();
        ran.clear();
    }
    void endStore() { store.reset(); }
    std::unique_ptr<frmAccounts> openWindow(const StoreProfile& profile = sampleProfile()) {
        return openMainWindow(store->db(), settings, profile);
    }

    std::unique_ptr<TestDatabase> store;
    Settings settings;
    QStringList ran;
};

} // namespace orvane::test
