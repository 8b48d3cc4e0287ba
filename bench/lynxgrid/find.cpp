// Types into the find bar of a My Orders grid with many rows and reports how long each typed character
// takes until the narrowed rows are painted; then the CSV export and the PDF of the rows.
// Usage: orvane-bench-lynxgrid-find [ROWS]   (default 400000; run under QT_QPA_PLATFORM=offscreen)
#include "platform/widgets/LynxGrid.h"
#include "platform/widgets/LynxGridFindBar.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>

using namespace orvane;

namespace {

// Row i takes names[i % 6], cities[i % 5] and states[i % 3], so the combination repeats every 30
// rows. Name and status are tied: Zoë Müller sits at index 2, and such rows have i % 3 equal to 2,
// so they are always Cancelled.
const char* const names[] = {"Asha Rao",   "Vikram Nair", "Zoë Müller",
                             "Priya Shah", "Rahul Mehta", "Anita Desai"};
const char* const cities[] = {"Pune", "Mumbai", "Nashik", "Nagpur", "Thane"};
const char* const states[] = {"Pending", "Delivered", "Cancelled"};

// Nanoseconds are divided so that fractions of a millisecond survive; elapsed() would round them
// away.
double msSince(const QElapsedTimer& timer) {
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const int rows = argc > 1 ? QByteArray(argv[1]).toInt() : 400000;

    QWidget panel;
    panel.resize(1200, 600);
    auto* grid = new LynxGrid(&panel);
    grid->setGeometry(0, 0, 1100, 500);
    grid->setRowNumbers(true);
    grid->setTotalsLine(true);
    // The position in this list is the column number used below: Date 0, Order No. 2, Qty 8, Value
    // 9, O.Status 11. ID (1) and Comment (6) get no text from the fill.
    const QStringList captions{u"Date"_qs,    u"ID"_qs,    u"Order No."_qs, u"Name"_qs,
                               u"Address"_qs, u"City"_qs,  u"Comment"_qs,   u"Items"_qs,
                               u"Qty"_qs,     u"Value"_qs, u"Mobile"_qs,    u"O.Status"_qs};
    for (const QString& caption : captions)
        grid->AddColumn(caption, caption == u"ID"_qs ? 0 : 1000, 4,
                        caption == u"Qty"_qs || caption == u"Value"_qs ? 1 : 0);
    grid->setRedraw(false);
    grid->Clear();
    for (int i = 0; i < rows; ++i) {
        // The day runs from 01 to 28 and then starts again, so row 27 is 28-05-2026 and row 28 is
        // 01-05-2026.
        const int row = grid->AddItem(QStringLiteral("%1-05-2026").arg(1 + i % 28, 2, 10, QLatin1Char('0')));
        grid->setCellText(row, 2, QString::number(100000 + i));
        grid->setCellText(row, 3, QString::fromUtf8(names[i % 6]) + u' ' + QString::number(i % 5000));
        grid->setCellText(row, 4, QStringLiteral("%1 Lake Road").arg(i % 300));
        grid->setCellText(row, 5, QString::fromUtf8(cities[i % 5]));
        grid->setCellText(row, 7, QString::number(1 + i % 7));
        grid->setCellText(row, 8, QString::number(1 + i % 9));
        grid->setCellText(row, 9, QStringLiteral("%1.50").arg(100 + i % 900));
        // The number is above the range of a 32-bit int, so the sum is made in 64 bits.
        grid->setCellText(row, 10, QString::number(9820000000LL + i));
        grid->setCellText(row, 11, QString::fromUtf8(states[i % 3]));
    }
    grid->setRedraw(true);
    grid->ColForceFit();
    panel.show();
    QApplication::processEvents();

    QElapsedTimer opening;
    opening.start();
    grid->openFindBar();
    std::printf("rows %d\nfind bar opened (search texts read): %.1f ms\n", rows, msSince(opening));
    QLineEdit* box = grid->findBar()->textBox();
    // Each character gets its own timer and goes in singly, so the grid narrows step by step as
    // under a typist. repaint() paints at once, where update() would only queue the paint and
    // leave it out of the time.
    const auto type = [&](const QString& text, const char* what) {
        std::printf("%-34s", what);
        for (const QChar c : text) {
            QElapsedTimer timer;
            timer.start();
            box->insert(QString(c));
            grid->viewport()->repaint();
            std::printf(" '%s' %.1f ms (%d)", qPrintable(QString(c)), msSince(timer), grid->ItemCount());
        }
        std::printf("\n");
    };
    type(u"muller 12"_qs, "first search, typing:");
    box->clear();
    type(u"9"_qs, "one character, index warm:");
    box->clear();
    type(u"pending"_qs, "typing:");
    QElapsedTimer timer;
    timer.start();
    // "pending" has seven letters, so the box ends empty. No repaint is asked for here, unlike in
    // type().
    for (int i = 0; i < 7; ++i)
        QTest::keyClick(box, Qt::Key_Backspace);
    std::printf("seven backspaces: %.1f ms (%d rows)\n", msSince(timer), grid->ItemCount());
    std::printf("totals of all rows: Qty %s Value %s\n", qPrintable(grid->TotalText(8)),
                qPrintable(grid->TotalText(9)));

    // Sets the find text without the text box, to split the time. With readings of 12 ms after the
    // find, 20 after the repaint and 21 after the events, the line shows 12, 8 and 1. The last
    // text, "pend", is still set when the export starts.
    if (qEnvironmentVariableIsSet("FIND_DETAIL")) {
        for (const QString& text : {u"p"_qs, u"pe"_qs, u"pen"_qs, u"pend"_qs}) {
            QElapsedTimer t;
            t.start();
            grid->setFindText(text);
            const double find = msSince(t);
            grid->viewport()->repaint();
            const double paint = msSince(t) - find;
            QApplication::processEvents();
            std::printf("setFindText %s %.1f ms, repaint %.1f ms, events %.1f ms\n", qPrintable(text), find,
                        paint, msSince(t) - find - paint);
        }
    }
    QTemporaryDir folder;
    timer.restart();
    grid->writeCsvFile(folder.filePath(u"orders.csv"_qs));
    std::printf("CSV export of %d rows: %.0f ms, %.1f MiB\n", grid->ItemCount(), msSince(timer),
                QFileInfo(folder.filePath(u"orders.csv"_qs)).size() / 1048576.0);
    // The PDF needs ROWS to be given too, as the word is read from the second argument only.
    if (argc > 2 && QByteArray(argv[2]) == "pdf") {
        timer.restart();
        grid->writePdfFile(folder.filePath(u"orders.pdf"_qs));
        std::printf("PDF of %d rows: %.0f ms, %.1f MiB\n", grid->ItemCount(), msSince(timer),
                    QFileInfo(folder.filePath(u"orders.pdf"_qs)).size() / 1048576.0);
    }
    return 0;
}
