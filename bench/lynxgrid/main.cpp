// Loads a My Orders grid with many rows the way the loaders do and reports time and memory.
// Usage: orvane-bench-lynxgrid [ROWS]   (default 1000000; run under QT_QPA_PLATFORM=offscreen)
#include "mainwindow/GridFill.h"
#include "platform/widgets/LynxGrid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QScrollBar>
#include <cstdio>

using namespace orvane;

namespace {

// A line such as "VmRSS:   123456 kB" gives 123456: the six characters of the label are cut, the
// blanks trimmed and the unit dropped. The result is -1 where the file can't be opened or has no
// such line.
long residentKiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const int rows = argc > 1 ? QByteArray(argv[1]).toInt() : 1000000;

    LynxGrid grid;
    grid.setRowNumbers(true);
    grid.setTotalsLine(true);
    const QStringList captions{u"Date"_qs,    u"ID"_qs,    u"Order No."_qs, u"Name"_qs,
                               u"Address"_qs, u"City"_qs,  u"Comment"_qs,   u"Items"_qs,
                               u"Qty"_qs,     u"Value"_qs, u"Mobile"_qs,    u"O.Status"_qs};
    for (const QString& caption : captions)
        grid.AddColumn(caption, 1000, 4, caption == u"Qty"_qs || caption == u"Value"_qs ? 1 : 0);
    grid.resize(1100, 500);
    grid.setRedraw(true);
    grid.show();
    QApplication::processEvents();

    // Taken once the empty grid is on screen, so the growth printed at the end leaves out the cost
    // of the window itself.
    const long before = residentKiB();
    QElapsedTimer timer;
    timer.start();
    grid.setRedraw(false);
    grid.Clear();
    // Only the order number and the name differ between rows, and the names repeat after 5000. The
    // memory figure therefore belongs to a store with many equal texts.
    for (int i = 0; i < rows; ++i) {
        const int row = grid.AddItem(QStringLiteral("14-05-2026"));
        grid.setCellText(row, 2, QString::number(100000 + i));
        grid.setCellText(row, 3, QStringLiteral("Customer %1").arg(i % 5000));
        grid.setCellText(row, 4, QStringLiteral("12 Lake Road"));
        grid.setCellText(row, 5, QStringLiteral("Pune"));
        grid.setCellText(row, 7, QStringLiteral("3"));
        grid.setCellText(row, 8, QStringLiteral("5"));
        grid.setCellText(row, 9, QStringLiteral("640.50"));
        grid.setCellText(row, 10, QStringLiteral("9820012345"));
        grid.setCellText(row, 11, QStringLiteral("Pending"));
    }
    // restart() returns the elapsed time and begins the next phase in the same call, so no work
    // falls between two phases.
    const qint64 fillMs = timer.restart();
    grid.setRedraw(true);
    grid.Refresh();
    grid.ColForceFit();
    QApplication::processEvents();
    const qint64 publishMs = timer.restart();
    grid.scrollToBottom();
    grid.viewport()->repaint();
    const qint64 scrollMs = timer.restart();
    for (int step = 0; step < 100; ++step) {
        // With 1,000,000 rows each step moves 10,000 and the last one lands on 990,000. Below 100
        // rows the division gives 0 and each jump goes to the top.
        grid.verticalScrollBar()->setValue(step * (rows / 100));
        grid.viewport()->repaint();
    }
    const qint64 pagesMs = timer.elapsed();
    // Read while the grid still holds its rows. If neither reading worked, both are -1 and the
    // growth prints as 0.0.
    const long after = residentKiB();

    std::printf("rows %d: fill %lld ms, publish+fit %lld ms, jump to end %lld ms, 100 page jumps %lld ms\n",
                rows, static_cast<long long>(fillMs), static_cast<long long>(publishMs),
                static_cast<long long>(scrollMs), static_cast<long long>(pagesMs));
    std::printf("store %.1f MiB, resident growth %.1f MiB, totals Qty %s Value %s\n",
                grid.bytesUsed() / 1048576.0, (after - before) / 1024.0, qPrintable(grid.TotalText(8)),
                qPrintable(grid.TotalText(9)));
    // A grid that lost or gained rows fails the run through its exit status.
    return grid.ItemCount() == rows ? 0 : 1;
}
