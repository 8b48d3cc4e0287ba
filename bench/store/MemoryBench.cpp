/*
 * Measures what loading My Orders into the main window's grid costs in memory and time. The
 * measuring half opens the file, shows the window, takes a base figure, loads the rows in one of
 * two ways and reads the memory again. The other half starts a child and turns its printed words
 * back into the same figures.
 */
#include "MemoryBench.h"

#include "Measure.h"
#include "mainwindow/GridFill.h"
#include "mainwindow/frmAccounts.h"
#include "platform/db/Database.h"
#include "platform/widgets/LynxGrid.h"
#include "startup/Settings.h"
#include "startup/StoreProfile.h"
#include "views/MyOrdersView.h"

#include <QApplication>
#include <stdexcept>

namespace orvane::bench {

MemoryFigures memoryWithAllOrders(const QString& dbPath, const QString& password, bool streamed) {
    auto db = Database::open(dbPath, password);
    Settings settings;
    settings.serviceHost = QStringLiteral("127.0.0.1");
    settings.dbPassword = password;
    StoreProfile profile;
    profile.userId = QStringLiteral("105");
    profile.companyId = profile.userId;
    frmAccounts window(*db, settings, profile);
    window.show();
    window.panelOf(1)->show();
    window.panelOf(1)->raise();
    // Lets the window and panel paint first, so their cost falls into the base and not into the
    // load.
    QApplication::processEvents();

    MemoryFigures f;
    f.baseMiB = residentMiB();
    QElapsedTimer timer;
    timer.start();
    if (streamed) {
        GridFiller filler(*window.findChild<LynxGrid*>(QStringLiteral("Grid1")));
        MyOrdersView(*db).forEachRowUtf8([&](std::span<const QByteArrayView> row) { filler.add(row); });
        filler.finish();
    } else {
        // The list lives to the end of this branch: it counts in the peak beside the filled grid,
        // but is released before afterMiB is read.
        const GridRows rows = MyOrdersView(*db).rows();
        fillGrid(*window.findChild<LynxGrid*>(QStringLiteral("Grid1")), rows);
    }
    QApplication::processEvents();
    f.loadMs = msSince(timer);
    // The kernel keeps this peak from the process's start, so earlier heavy work in the same
    // process would hide the load's own.
    f.peakMiB = peakResidentMiB();
    f.afterMiB = residentMiB();
    f.orders = window.findChild<LynxGrid*>(QStringLiteral("Grid1"))->ItemCount();
    return f;
}

MemoryFigures memoryInChild(const QString& dbPath, const QString& password, bool streamed) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ORVANE_BENCH_PASSWORD"), password);
    const QByteArrayList words = childSays({QStringLiteral("--memory-child"), dbPath,
                                            streamed ? QStringLiteral("stream") : QStringLiteral("list")},
                                           env, "MEMORY", 6);
    // The order is that of the struct's fields: base, peak, after, orders, milliseconds; words[0]
    // is "MEMORY".
    return {words[1].toDouble(), words[2].toDouble(), words[3].toDouble(), words[4].toInt(),
            words[5].toDouble()};
}

} // namespace orvane::bench
