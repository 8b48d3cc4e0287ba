/*
 * Checks that a LynxGrid ends up with the same cells whichever way its rows arrive: as a whole
 * list through fillGrid(), or one at a time through GridFiller, as texts or as UTF-8 bytes. A
 * streamed fill is a filler made on the grid, an add() for each row, then finish(). The later
 * tests run the My Orders loader of a real window over a small database and compare the grid with
 * the view's own rows. Two tests break a load or a fill off, and check which rows remain and that
 * Redraw() is on again.
 */
#include "../views/OrderLines.h"
#include "TestDatabase.h"
#include "WindowParts.h"
#include "mainwindow/GridFill.h"
#include "mainwindow/frmAccounts.h"
#include "platform/widgets/LynxGrid.h"
#include "platform/widgets/MessageBox.h"
#include "startup/Settings.h"
#include "startup/StoreProfile.h"
#include "views/MyOrdersView.h"

#include <QTest>
#include <stdexcept>

using namespace orvane;
using orvane::test::part;

namespace {

void addColumns(LynxGrid& grid) {
    for (const char16_t* caption : {u"Date", u"Name", u"Qty"})
        grid.AddColumn(QString::fromUtf16(caption), 1000);
}

// Gathers a whole row as texts, so that one comparison covers all its columns and a failure names
// the first cell that differs.
QStringList rowOf(const LynxGrid& grid, int row) {
    QStringList cells;
    for (int column = 0; column < grid.ColumnCount(); ++column)
        cells.append(grid.CellText(row, column));
    return cells;
}

} // namespace

class TestGridFill : public QObject {
    Q_OBJECT

private slots:
    void fillerRowByRow_sameGridAsFillGrid() {
        // The second row has an empty name: it must stay an empty cell and not pull the quantity
        // one column to the left.
        const QList<QStringList> rows{{u"05-01-2021"_qs, u"Asha"_qs, u"3"_qs},
                                      {u"04-01-2021"_qs, QString(), u"1"_qs}};
        LynxGrid listed;
        addColumns(listed);
        fillGrid(listed, rows);
        LynxGrid streamed;
        addColumns(streamed);
        GridFiller filler(streamed);
        for (const QStringList& row : rows)
            filler.add(row);
        filler.finish();
        QCOMPARE(streamed.ItemCount(), 2);
        QVERIFY(streamed.Redraw());
        for (int row = 0; row < 2; ++row)
            QCOMPARE(rowOf(streamed, row), rowOf(listed, row));
    }

    // Rows read as UTF-8 bytes go in as the same cells, totals and all, as the same rows as texts.
    void utf8Rows_sameGridAsTexts() {
        // Each row strains the byte path in its own way: a tab inside a cell, characters of two
        // and three bytes, a control character, an empty cell, numbers with a sign, a fraction or
        // an exponent, a text in the number column, and a row of one cell for three columns.
        const QList<QStringList> rows{{u"05-01-2021"_qs, u"Asha\tPatel"_qs, u"3.5"_qs},
                                      {u"04-01-2021"_qs, u"Zoë \u2713"_qs, u"-1"_qs},
                                      {u"unit\x1fseparator"_qs, QString(), u"1e3"_qs},
                                      {QString(), u"12"_qs, u"Rs 10"_qs},
                                      {u"short row"_qs}};
        // Both grids get the same columns and a totals line, so a difference can come only from
        // the way the rows went in.
        const auto build = [](LynxGrid& grid) {
            grid.AddColumn(u"Date"_qs, 1000);
            grid.AddColumn(u"Name"_qs, 1000);
            grid.AddColumn(u"Qty"_qs, 1000, 4, LynxGrid::TypeNumber);
            grid.setTotalsLine(true);
        };
        LynxGrid texts;
        build(texts);
        fillGrid(texts, rows);
        LynxGrid bytes;
        build(bytes);
        GridFiller filler(bytes);
        for (const QStringList& row : rows) {
            QList<QByteArray> utf8;
            for (const QString& cell : row)
                utf8 << cell.toUtf8();
            // These views only point into the byte arrays of utf8, which are gone at the end of
            // this pass. The filler must therefore be done with them when add() returns.
            const QList<QByteArrayView> cells(utf8.cbegin(), utf8.cend());
            filler.add(std::span<const QByteArrayView>(cells.constData(), size_t(cells.size())));
        }
        filler.finish();
        // Compared first, because the loop below runs over the rows of texts and would miss extra
        // rows in bytes.
        QCOMPARE(bytes.ItemCount(), texts.ItemCount());
        for (int row = 0; row < texts.ItemCount(); ++row)
            QCOMPARE(rowOf(bytes, row), rowOf(texts, row));
        for (int column = 0; column < texts.ColumnCount(); ++column)
            QCOMPARE(bytes.TotalText(column), texts.TotalText(column));
    }

    void newFill_replacesTheRowsBefore() {
        LynxGrid grid;
        addColumns(grid);
        // Three rows before and one after, so a row left over from the earlier fill would show in
        // the count.
        fillGrid(grid, {{u"a"_qs}, {u"b"_qs}, {u"c"_qs}});
        GridFiller filler(grid);
        filler.add({u"d"_qs, u"Dev"_qs});
        filler.finish();
        QCOMPARE(grid.ItemCount(), 1);
        QCOMPARE(grid.CellText(0, 1), u"Dev"_qs);
    }

    void cellHoldingATab_keptWholeInItsOwnCell() {
        LynxGrid grid;
        addColumns(grid);
        // Were the tab taken as a cell separator, "Patel" would land in the Qty column, so the
        // cell after the name is checked too.
        fillGrid(grid, {{u"05-01-2021"_qs, u"Asha\tPatel"_qs, u"3"_qs}});
        QCOMPARE(grid.ItemCount(), 1);
        QCOMPARE(grid.CellText(0, 1), u"Asha\tPatel"_qs);
        QCOMPARE(grid.CellText(0, 2), u"3"_qs);
    }

    void myOrdersLoader_gridHoldsTheViewsRowsNewestFirst() {
        MessageBox::setRecording(true);
        test::TestDatabase t;
        // Three lines but two orders: the two lines with number 17 must come out as one row.
        test::addLines(
            t.db(), {{.date = test::day(2021, 1, 5), .vchNo = 17, .name = u"Asha"_qs, .qty = 1, .amount = 4},
                     {.date = test::day(2021, 1, 5), .vchNo = 17, .name = u"Asha"_qs, .qty = 2, .amount = 6},
                     {.date = test::day(2021, 1, 6), .vchNo = 18, .name = u"Dev"_qs, .qty = 1, .amount = 1}});
        // Declared before the window, which keeps a reference to the settings, so that they are
        // destroyed after it.
        Settings settings;
        frmAccounts window(t.db(), settings, StoreProfile{});
        window.panelOf(1)->load();
        QVERIFY(MessageBox::takeRecorded().isEmpty());
        const GridRows expected = MyOrdersView(t.db()).rows();
        LynxGrid* grid = part<LynxGrid>(window, "Grid1");
        QCOMPARE(grid->ItemCount(), 2);
        QVERIFY(grid->Redraw());
        for (int row = 0; row < 2; ++row)
            for (int column = 0; column < grid->ColumnCount(); ++column)
                QCOMPARE(grid->CellText(row, column), expected.at(row).value(column));
        // The loop above shows only that grid and view agree. This fixes the order itself: 18,
        // dated a day after 17, comes first.
        QCOMPARE(grid->CellText(0, 2), u"18"_qs);
    }

    void myOrdersLoader_failingStatement_keepsTheRowsShownAndTellsTheError() {
        MessageBox::setRecording(true);
        test::TestDatabase t;
        test::addLines(t.db(), {{.date = test::day(2021, 1, 5), .vchNo = 17, .name = u"Asha"_qs, .qty = 1},
                                {.date = test::day(2021, 1, 6), .vchNo = 18, .name = u"Dev"_qs, .qty = 1}});
        Settings settings;
        frmAccounts window(t.db(), settings, StoreProfile{});
        window.panelOf(1)->load();
        LynxGrid* grid = part<LynxGrid>(window, "Grid1");
        QCOMPARE(grid->ItemCount(), 2);
        // Empties the record, so that the single box counted below belongs to the failing load.
        MessageBox::takeRecorded();

        // The orders' table is gone, so the list's statement cannot run.
        t.db().execute(u"ALTER TABLE Inventory RENAME TO InventoryElsewhere"_qs);
        window.panelOf(1)->load();
        const auto shown = MessageBox::takeRecorded();
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown[0].text.startsWith(u"Error "_qs), qPrintable(shown[0].text));
        QCOMPARE(shown[0].title, QCoreApplication::applicationName());
        QCOMPARE(shown[0].icon, MessageBox::Icon::None);
        // The rows of the first load are still there, so the loader must not clear the grid before
        // its statement has run.
        QCOMPARE(grid->ItemCount(), 2);
        QCOMPARE(grid->CellText(0, 3), u"Dev"_qs);
        QCOMPARE(grid->CellText(1, 3), u"Asha"_qs);
        QVERIFY(grid->Redraw());
    }

    void failureMidway_rowsAddedStayAndPaintingResumes() {
        LynxGrid grid;
        addColumns(grid);
        try {
            // The filler lives inside the try block, so the exception destroys it without finish()
            // having been called. Its destructor alone must then leave the grid painting again,
            // with the row already added still in place.
            GridFiller filler(grid);
            filler.add({u"a"_qs});
            throw std::runtime_error("a value that cannot be read");
        } catch (const std::runtime_error&) {
        }
        QCOMPARE(grid.ItemCount(), 1);
        QVERIFY(grid.Redraw());
    }
};

// Supplies main() with a QApplication, which the widgets need. The .moc is included below because
// the Q_OBJECT class is declared in a .cpp.
QTEST_MAIN(TestGridFill)
#include "tst_gridfill.moc"
