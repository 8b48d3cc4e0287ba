#include "ReadyRowsAtStart.h"

#include "platform/db/Database.h"
#include "views/KeptOrderRows.h"

#include <QApplication>

namespace orvane {

void makeReadyRowsAtStart(Database& db) {
    try {
        if (KeptOrderRows::current(db))
            return;
    } catch (const DbError&) {
        return; // an unreadable file says so when it is first used
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    KeptOrderRows::ensureCurrent(db);
    QApplication::restoreOverrideCursor();
}

} // namespace orvane
