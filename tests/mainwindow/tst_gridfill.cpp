#include "../views/OrderLines.h"
#include "TestDatabase.h"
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

namespace {

void addColumns(LynxGrid& grid) {
    for (const char16_t* caption : {u"Date", u"Name", u"Qty"})
        grid.AddColumn(QString::fromUtf16(caption), 1000);
}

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

    void newFill_replacesTheRowsBefore() {
        LynxGrid grid;
        addColumns(grid);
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
        fillGrid(grid, {{u"05-01-2021"_qs, u"Asha\tPatel"_qs, u"3"_qs}});
        QCOMPARE(grid.ItemCount(), 1);
        QCOMPARE(grid.CellText(0, 1), u"Asha\tPatel"_qs);
        QCOMPARE(grid.CellText(0, 2), u"3"_qs);
    }

    void myOrdersLoader_gridHoldsTheViewsRowsNewestFirst() {
        MessageBox::setRecording(true);
        test::TestDatabase t;
        test::addLines(
            t.db(), {{.date = test::day(2021, 1, 5), .vchNo = 17, .name = u"Asha"_qs, .qty = 1, .amount = 4},
                     {.date = test::day(2021, 1, 5), .vchNo = 17, .name = u"Asha"_qs, .qty = 2, .amount = 6},
                     {.date = test::day(2021, 1, 6), .vchNo = 18, .name = u"Dev"_qs, .qty = 1, .amount = 1}});
        Settings settings;
        frmAccounts window(t.db(), settings, StoreProfile{});
        window.GetLoadGrid1();
        QVERIFY(MessageBox::takeRecorded().isEmpty());
        const GridRows expected = MyOrdersView(t.db()).rows();
        QCOMPARE(window.Grid1->ItemCount(), 2);
        QVERIFY(window.Grid1->Redraw());
        for (int row = 0; row < 2; ++row)
            for (int column = 0; column < window.Grid1->ColumnCount(); ++column)
                QCOMPARE(window.Grid1->CellText(row, column), expected.at(row).value(column));
        QCOMPARE(window.Grid1->CellText(0, 2), u"18"_qs);
    }

    void failureMidway_rowsAddedStayAndPaintingResumes() {
        LynxGrid grid;
        addColumns(grid);
        try {
            GridFiller filler(grid);
            filler.add({u"a"_qs});
            throw std::runtime_error("a value that cannot be read");
        } catch (const std::runtime_error&) {
        }
        QCOMPARE(grid.ItemCount(), 1);
        QVERIFY(grid.Redraw());
    }
};

QTEST_MAIN(TestGridFill)
#include "tst_gridfill.moc"
