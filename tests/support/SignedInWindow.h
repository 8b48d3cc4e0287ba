#pragma once

#include "mainwindow/frmAccounts.h"
#include "platform/db/Database.h"
#include "startup/Settings.h"
#include "startup/StoreProfile.h"

#include <QTest>
#include <memory>

namespace orvane::test {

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
    return window;
}

} // namespace orvane::test
