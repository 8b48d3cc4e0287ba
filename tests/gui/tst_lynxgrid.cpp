/*
 * Checks the grid widget from outside, through its public calls, its Qt model and header, and
 * simulated mouse, keyboard and tooltip events. A test builds a local grid, adds columns, fills
 * rows with AddItem plus setCellText or with addRow, and then compares cell texts, totals, widths
 * or signals. Rows reach the model only while redraw is on, so tests that go through model indexes
 * or the screen call setRedraw(true) first. Tests that click, drag or ask for a tooltip also show
 * the window and wait until it is exposed, because they need real geometry. Widths are designed in
 * twips but laid out in whole pixels, which is why several width checks allow for rounding.
 */
#include "platform/widgets/LynxGrid.h"
#include "platform/widgets/Twips.h"

#include <QApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>
#include <algorithm>

using namespace orvane;

namespace {

// A grid with the columns of the item list: hidden id, texts, two button columns.
void addItemColumns(LynxGrid& grid) {
    // The order matters to buttonCells, which addresses columns by number: 0 holds the id, 7 and 8
    // are the button columns. The last argument, false, makes the id column invisible, yet its
    // text can still be read with CellText.
    grid.AddColumn(QStringLiteral("BatchID"), 0, 4, 0, QString(), QString(), 4, false, 0, false);
    grid.AddColumn(QStringLiteral("Item Name"), 2500);
    grid.AddColumn(QStringLiteral("Batch No."), 1500);
    grid.AddColumn(QStringLiteral("Group"), 1500);
    grid.AddColumn(QStringLiteral("Sale Price"), 800, 6);
    grid.AddColumn(QStringLiteral("MRP"), 800, 6);
    grid.AddColumn(QStringLiteral("Photo"), 800, 5);
    grid.AddColumn(QStringLiteral("Active"), 650, 5, LynxGrid::TypeButton);
    grid.AddColumn(QStringLiteral("Delete"), 500, 5, LynxGrid::TypeButton);
}

// Fills column 0 alone, one row per string. The row numbers AddItem returns are dropped, so
// callers count on rows being numbered from 0 in list order.
void addRows(LynxGrid& grid, const QStringList& column0) {
    for (const QString& text : column0)
        grid.AddItem(text);
}

} // namespace

// Qt Test runs the private slots as test functions. A slot named like another with "_data" added
// is not a test itself: it fills a table, and its partner runs once per table row, reading the
// values with QFETCH by column name and exact type.
class TestLynxGrid : public QObject {
    Q_OBJECT
private slots:
    // The count before the insert is also the index of the new row, which is what other tests pass
    // on to setCellText.
    void addItem_returnsRowCountBefore() {
        LynxGrid grid;
        grid.AddColumn(QStringLiteral("A"));
        QCOMPARE(grid.AddItem(QStringLiteral("x")), 0);
        QCOMPARE(grid.AddItem(QStringLiteral("y")), 1);
        QCOMPARE(grid.AddItem(QStringLiteral("z")), 2);
        QCOMPARE(grid.ItemCount(), 3);
    }

    // Pins the defaults that short AddColumn calls rely on: width 500, alignment 4, data type 0,
    // visible. The return value is the new column's index.
    void addColumn_defaultsAndIndex() {
        LynxGrid grid;
        QCOMPARE(grid.AddColumn(QStringLiteral("A")), 0);
        QCOMPARE(grid.AddColumn(QStringLiteral("B"), 700, 5, 1), 1);
        QCOMPARE(grid.Column(0).width, 500.0);
        QCOMPARE(grid.Column(0).alignment, 4);
        QCOMPARE(grid.Column(0).dataType, 0);
        QVERIFY(grid.Column(0).visible);
        QCOMPARE(grid.Column(1).alignment, 5);
        QCOMPARE(grid.Column(1).dataType, 1);
    }

    // Totals read the number at the start of a cell and stop at the first character that does not
    // belong to it: "12,50" counts as 12 and "abc" as 0. Without a column format the sum drops
    // trailing zeros, so 100.00 + 20.50 shows as 120.5.
    void totals_data() {
        QTest::addColumn<QStringList>("cells");
        QTest::addColumn<QString>("total");
        QTest::newRow("2 and 1.5 give 3.5") << QStringList{u"2"_qs, u"1.5"_qs} << u"3.5"_qs;
        QTest::newRow("amounts drop trailing zeros") << QStringList{u"100.00"_qs, u"20.50"_qs} << u"120.5"_qs;
        QTest::newRow("empty grid shows 0") << QStringList{} << u"0"_qs;
        QTest::newRow("text without number counts 0") << QStringList{u"abc"_qs, u"3"_qs} << u"3"_qs;
        QTest::newRow("comma ends the number") << QStringList{u"12,50"_qs} << u"12"_qs;
    }
    void totals() {
        QFETCH(QStringList, cells);
        QFETCH(QString, total);
        LynxGrid grid;
        grid.setTotalsLine(true);
        grid.AddColumn(QStringLiteral("Item Name"), 2500);
        grid.AddColumn(QStringLiteral("Qty"), 700, 5, LynxGrid::TypeNumber);
        for (const QString& cell : cells) {
            const int row = grid.AddItem(QStringLiteral("item"));
            grid.setCellText(row, 1, cell);
        }
        QCOMPARE(grid.TotalText(1), total);
        // A column that is not of number type has an empty total, not "0", so the totals line
        // shows nothing under the names.
        QCOMPARE(grid.TotalText(0), QString());
    }

    // Cells show "0.33" each; the totals line adds the exact numbers behind them and rounds once, in the
    // column's "0.00" form, filtered by the find bar or not.
    void exactValues_totalIsRoundedOnceInTheColumnsForm() {
        LynxGrid grid;
        grid.setTotalsLine(true);
        grid.AddColumn(QStringLiteral("Item"), 1500);
        grid.AddColumn(QStringLiteral("Sales"), 1000, 2, LynxGrid::TypeNumber, u"0.00"_qs);
        // One entry per column, in column order. The name column has no number behind it and gets
        // NaN as a placeholder; the sales column gets 0.334, though its cell text says 0.33.
        const double exact[] = {qQNaN(), 0.334};
        for (const char* name : {"tea", "toast", "tart", "milk"})
            grid.addRow({QString::fromLatin1(name), u"0.33"_qs}, exact);
        // 4 x 0.334 = 1.336, rounded once to 1.34. Adding the shown texts would give 4 x 0.33 =
        // 1.32, so the result tells which of the two was summed.
        QCOMPARE(grid.TotalText(1), u"1.34"_qs);
        grid.setRedraw(true);
        grid.setFindText(u"t"_qs);
        // "t" matches tea, toast and tart but not milk: three rows plus the totals line. Their
        // total is 3 x 0.334 = 1.002, shown as 1.00, where the rounded cells would have given
        // 0.99.
        QCOMPARE(grid.model()->rowCount(), 3 + 1);
        QCOMPARE(grid.TotalText(1), u"1.00"_qs);
        grid.setFindText(QString());
        QCOMPARE(grid.TotalText(1), u"1.34"_qs);
    }

    // The values are picked so that a plain text sort fails. As text, 10 comes before 2 and 9;
    // 01-02-2026 comes before 15-12-2025; a case-sensitive order puts "C" ahead of "a". The "Days"
    // column has no number type, yet its counts must still sort as 3, 9, 10.
    void captionClick_sortsNumbersDaysAndTextsTotalsLast_data() {
        QTest::addColumn<int>("column");
        QTest::addColumn<QStringList>("ascending");
        QTest::newRow("number column") << 1 << QStringList{u"b"_qs, u"C"_qs, u"a"_qs};
        QTest::newRow("days") << 2 << QStringList{u"C"_qs, u"a"_qs, u"b"_qs};
        QTest::newRow("counts kept as text") << 3 << QStringList{u"a"_qs, u"b"_qs, u"C"_qs};
        QTest::newRow("names ignoring case") << 0 << QStringList{u"a"_qs, u"b"_qs, u"C"_qs};
    }
    void captionClick_sortsNumbersDaysAndTextsTotalsLast() {
        QFETCH(int, column);
        QFETCH(QStringList, ascending);
        LynxGrid grid;
        grid.setTotalsLine(true);
        grid.AddColumn(QStringLiteral("Name"), 1000);
        grid.AddColumn(QStringLiteral("Qty"), 1000, 2, LynxGrid::TypeNumber);
        grid.AddColumn(QStringLiteral("Date"), 1000);
        grid.AddColumn(QStringLiteral("Days"), 1000);
        grid.addRow({u"b"_qs, u"2"_qs, u"01-02-2026"_qs, u"9"_qs});
        grid.addRow({u"a"_qs, u"10"_qs, u"31-01-2026"_qs, u"3"_qs});
        grid.addRow({u"C"_qs, u"9"_qs, u"15-12-2025"_qs, u"10"_qs});
        grid.setRedraw(true);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        QHeaderView* header = grid.horizontalHeader();
        // The middle of the caption, well away from the section's edges, where a press would start
        // a resize instead of a sort.
        const QPoint caption(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                             header->height() / 2);
        // Reads the names by row number after the click, so it also checks that CellText follows
        // the sorted order and not the order of insertion.
        const auto names = [&grid] {
            QStringList shown;
            for (int row = 0; row < grid.ItemCount(); ++row)
                shown.append(grid.CellText(row, 0));
            return shown;
        };
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, caption);
        QCOMPARE(names(), ascending);
        // Row 3 is the totals line, after the three data rows: 2 + 10 + 9 = 21. It must stay last
        // and keep its role flag instead of being sorted in among the data.
        QCOMPARE(grid.model()->data(grid.model()->index(3, 1)).toString(), u"21"_qs);
        QVERIFY(grid.model()->data(grid.model()->index(3, 0), LynxGridModel::TotalsRole).toBool());
        // A second click on the same caption turns the order round; the total does not depend on
        // the order and stays 21.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, caption);
        QStringList descending = ascending;
        std::reverse(descending.begin(), descending.end());
        QCOMPARE(names(), descending);
        QCOMPARE(grid.TotalText(1), u"21"_qs);
    }

    void captionEdge_dragsToWidenTheColumn() {
        LynxGrid grid;
        grid.AddColumn(QStringLiteral("Name"), 1000);
        grid.AddColumn(QStringLiteral("Qty"), 1000);
        grid.setRedraw(true);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        QHeaderView* header = grid.horizontalHeader();
        QCOMPARE(header->sectionResizeMode(0), QHeaderView::Interactive);
        const int before = header->sectionSize(0);
        // The last pixel that still belongs to column 0, inside the zone where the header takes a
        // press as grabbing the edge.
        const int edge = header->sectionViewportPosition(0) + before - 1;
        const int y = header->height() / 2;
        QTest::mousePress(header->viewport(), Qt::LeftButton, {}, QPoint(edge, y));
        // A move during a drag reports no button as changed but the left one as held. The header
        // needs that held state to go on resizing, so the event is built by hand with both values.
        QMouseEvent move(QEvent::MouseMove, QPointF(edge + 40, y),
                         header->viewport()->mapToGlobal(QPointF(edge + 40, y)), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(header->viewport(), &move);
        QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, QPoint(edge + 40, y));
        QVERIFY2(header->sectionSize(0) > before, qPrintable(QString::number(header->sectionSize(0))));
        // The user's width stays through the fits of a resized window, until the next fill.
        const int dragged = header->sectionSize(0);
        // Both widths are worked out before the loop starts, so the grid goes to its first width +
        // 200 and then to its first width - 100. The dragged column must come through a growing
        // and a shrinking fit alike.
        for (const int width : {grid.width() + 200, grid.width() - 100}) {
            grid.resize(width, grid.height());
            grid.ColForceFit();
            QCOMPARE(header->sectionSize(0), dragged);
        }
        // Clear ends the hold of the dragged width, and it also switches redraw off, so redraw is
        // turned on again before the fit.
        grid.Clear();
        grid.setRedraw(true);
        grid.ColForceFit();
        // Both columns were designed 1000 wide, so the fit splits the inner width evenly. An odd
        // number of pixels leaves one column a pixel wider, hence the tolerance of 1 in the next
        // check.
        QCOMPARE(header->sectionSize(0) + header->sectionSize(1), grid.width() - 2 * grid.frameWidth());
        QVERIFY(qAbs(header->sectionSize(0) - header->sectionSize(1)) <= 1);
    }

    // A tooltip is shown for a cell whose text does not fit its column and for no other. Column 0
    // is 400 twips wide, too narrow for the long name; the "2" in the second column fits easily.
    void cutText_showsWholeInATooltip() {
        LynxGrid grid;
        grid.AddColumn(QStringLiteral("Name"), 400);
        grid.AddColumn(QStringLiteral("Qty"), 1000);
        const QString longName = u"A very long customer name that cannot fit"_qs;
        grid.addRow({longName, u"1"_qs});
        grid.addRow({u"Al"_qs, u"2"_qs});
        grid.setRedraw(true);
        grid.resize(400, 200);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        const QRect cut = grid.visualRect(grid.model()->index(0, 0));
        // Cell rectangles are in viewport coordinates, so the event goes to the viewport and not
        // to the grid; the global position is where a tooltip is placed.
        QHelpEvent help(QEvent::ToolTip, cut.center(), grid.viewport()->mapToGlobal(cut.center()));
        QApplication::sendEvent(grid.viewport(), &help);
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), longName);
        QToolTip::hideText();
        // The tooltip is shared by the whole application and may take a moment to go. Without this
        // wait the final check could still see the first cell's tooltip.
        QTRY_VERIFY(!QToolTip::isVisible());
        const QRect whole = grid.visualRect(grid.model()->index(1, 1));
        QHelpEvent short_(QEvent::ToolTip, whole.center(), grid.viewport()->mapToGlobal(whole.center()));
        QApplication::sendEvent(grid.viewport(), &short_);
        QVERIFY(!QToolTip::isVisible());
    }

    // The old share must leave the total when a cell is written again: 4 + 6 = 10, then 10 - 4 +
    // 1.25 = 7.25. Adding without taking away would give 11.25.
    void cellTextRewrite_replacesItsShareOfTheTotal() {
        LynxGrid grid;
        grid.AddColumn(QStringLiteral("Qty"), 700, 5, LynxGrid::TypeNumber);
        addRows(grid, {u"4"_qs, u"6"_qs});
        grid.setCellText(0, 0, QStringLiteral("1.25"));
        QCOMPARE(grid.TotalText(0), u"7.25"_qs);
        QCOMPARE(grid.CellText(1, 0), u"6"_qs);
    }

    // A text with tabs given to AddItem is split over the columns from 0 on. The fourth part has
    // no column to go to and must not end up in the last cell, which stays "3". Cells filled this
    // way count in the totals and can be rewritten like others.
    void tabInColumn0_fillsTheNextColumns() {
        LynxGrid grid;
        for (const char* caption : {"A", "B", "C"})
            grid.AddColumn(QString::fromLatin1(caption), 500, 4, LynxGrid::TypeNumber);
        const int row = grid.AddItem(QStringLiteral("first\t2\t3\textra"));
        QCOMPARE(grid.CellText(row, 0), u"first"_qs);
        QCOMPARE(grid.CellText(row, 1), u"2"_qs);
        QCOMPARE(grid.CellText(row, 2), u"3"_qs);
        QCOMPARE(grid.TotalText(1), u"2"_qs);
        grid.setCellText(row, 1, QStringLiteral("5"));
        QCOMPARE(grid.CellText(row, 1), u"5"_qs);
        QCOMPARE(grid.TotalText(1), u"5"_qs);
    }

    // Rows out of range are mapped to a real row, columns out of range are not. A negative row,
    // whatever its value, means the current row, or row 0 if there is none; a row past the end
    // means the last. Reads and writes follow the same rule.
    void cellTextIndexRules_data() {
        QTest::addColumn<int>("currentRow");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("read");
        QTest::addColumn<int>("writtenRow"); // -1: the write changes nothing
        QTest::newRow("plain cell") << -1 << 1 << 0 << u"r1"_qs << 1;
        QTest::newRow("negative row without current row means row 0") << -1 << -1 << 0 << u"r0"_qs << 0;
        QTest::newRow("negative row means the current row") << 2 << -5 << 0 << u"r2"_qs << 2;
        QTest::newRow("row past the last means the last") << -1 << 99 << 0 << u"r2"_qs << 2;
        QTest::newRow("column past the last reads empty, writes nothing") << -1 << 0 << 2 << QString() << -1;
    }
    void cellTextIndexRules() {
        QFETCH(int, currentRow);
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(QString, read);
        QFETCH(int, writtenRow);
        LynxGrid grid;
        grid.AddColumn(QStringLiteral("A"));
        grid.AddColumn(QStringLiteral("B"));
        // Redraw has to be on before the current row is set: with it off the rows would not be in
        // the model yet, and the index made for currentRow would be invalid.
        grid.setRedraw(true);
        addRows(grid, {u"r0"_qs, u"r1"_qs, u"r2"_qs});
        if (currentRow >= 0)
            grid.setCurrentIndex(grid.model()->index(currentRow, 0));
        QCOMPARE(grid.CellText(row, column), read);
        grid.setCellText(row, column, QStringLiteral("new"));
        // Looks at all three rows and not just the target, so a write that lands in a wrong row,
        // or in any row when none is expected, is noticed.
        for (int r = 0; r < 3; ++r)
            QCOMPARE(grid.CellText(r, 0), r == writtenRow ? u"new"_qs : u"r"_qs + QString::number(r));
    }

    // With no rows there is no last row to fall back on, so the write must neither create a row
    // nor reach the total.
    void cellTextOnEmptyGrid_doesNothing() {
        LynxGrid grid;
        grid.AddColumn(QStringLiteral("A"), 500, 4, LynxGrid::TypeNumber);
        grid.setCellText(0, 0, QStringLiteral("5"));
        QCOMPARE(grid.CellText(0, 0), QString());
        QCOMPARE(grid.ItemCount(), 0);
        QCOMPARE(grid.TotalText(0), u"0"_qs);
    }

    // Clear empties the data but keeps the columns. It leaves no current row (-1) and redraw off,
    // so whoever refills the grid has to call setRedraw(true) to show the new rows.
    void clear_removesRowsResetsTotalsRowAndRedraw() {
        LynxGrid grid;
        grid.AddColumn(QStringLiteral("A"), 500, 4, LynxGrid::TypeNumber);
        grid.setRedraw(true);
        addRows(grid, {u"1"_qs, u"2"_qs});
        grid.setCurrentIndex(grid.model()->index(1, 0));
        QCOMPARE(grid.Row(), 1);
        grid.Clear();
        QCOMPARE(grid.ItemCount(), 0);
        QCOMPARE(grid.Row(), -1);
        QCOMPARE(grid.TotalText(0), u"0"_qs);
        QVERIFY(!grid.Redraw());
        QCOMPARE(grid.ColumnCount(), 1);
    }

    void rowsAddedWhileRedrawOff_appearWhenItIsOn() {
        LynxGrid grid;
        grid.setTotalsLine(true);
        grid.AddColumn(QStringLiteral("A"));
        grid.setRedraw(false);
        addRows(grid, {u"a"_qs, u"b"_qs});
        QCOMPARE(grid.model()->rowCount(), 1); // only the totals line so far
        grid.setRedraw(true);
        QCOMPARE(grid.model()->rowCount(), 3);
        QCOMPARE(grid.model()->index(1, 0).data().toString(), u"b"_qs);
    }

    // The order list's kinds of column: a day, two texts, figures (one left-aligned: phone numbers), a
    // button. Wider than designed, the extra goes to the texts in proportion to their designed widths and
    // the rest keep theirs; a little narrower, every column shrinks in proportion while its figures fit.
    void colForceFit_givesExtraWidthToTextColumns_data() {
        QTest::addColumn<double>("cellTwips");
        QTest::addColumn<QList<int>>("changed");
        QTest::addColumn<QList<int>>("textColumns");
        // The designed widths add up to 8800. At 11300 the extra 2500 goes to Name and Address in
        // the ratio 1500 to 1000, making them 3000 and 2000. At 8500 the columns shrink by about
        // 8500 / 8800, so Date goes from 1500 to roughly 1449.
        QTest::newRow("wider") << 11300.0 << QList<int>{1, 2} << QList<int>{1, 2};
        QTest::newRow("as designed") << 8800.0 << QList<int>{} << QList<int>{1, 2};
        QTest::newRow("a little narrower") << 8500.0 << QList<int>{0, 1, 2, 3, 4, 5, 6} << QList<int>{1, 2};
    }
    void colForceFit_givesExtraWidthToTextColumns() {
        QFETCH(double, cellTwips);
        QFETCH(QList<int>, changed);
        QFETCH(QList<int>, textColumns);
        LynxGrid grid;
        const QList<double> designed{1500, 1500, 1000, 700, 1200, 2000, 900};
        grid.AddColumn(u"Date"_qs, designed[0]);
        grid.AddColumn(u"Name"_qs, designed[1]);
        grid.AddColumn(u"Address"_qs, designed[2]);
        grid.AddColumn(u"Qty"_qs, designed[3], LynxGrid::AlignCenter, LynxGrid::TypeNumber);
        grid.AddColumn(u"Value"_qs, designed[4], LynxGrid::AlignRight);
        grid.AddColumn(u"Mobile"_qs, designed[5]);
        grid.AddColumn(u"Del."_qs, designed[6], LynxGrid::AlignCenter, LynxGrid::TypeButton);
        // Before the first fill every left-aligned text column may hold text.
        QVERIFY(grid.isTextColumn(0) && grid.isTextColumn(5));
        grid.setRedraw(true);
        grid.addRow(QStringList{u"14-05-2026"_qs, u"Asha"_qs, u"12 Hill Road"_qs, u"3"_qs, u"120.50"_qs,
                                u"+91 98765 43210"_qs, u"Delete"_qs});
        // The empty Address and Mobile cells check that blanks do not change how a column is
        // judged: Address stays a text column, Mobile a column of figures.
        grid.addRow(QStringList{u"15-05-2026"_qs, u"Ravi"_qs, QString(), u"1"_qs, u"20.00"_qs, QString(),
                                u"Delete"_qs});
        // The frame lies outside the cells, so it is added to make the inside as wide as the test
        // data says.
        grid.resize(twips(cellTwips) + 2 * grid.frameWidth(), twips(4000));
        grid.ColForceFit();
        QList<int> texts;
        for (int c = 0; c < grid.ColumnCount(); ++c)
            if (grid.isTextColumn(c))
                texts << c;
        QCOMPARE(texts, textColumns);
        // Worked back from the real pixel width, since the requested twips were rounded to whole
        // pixels by the resize. The widths can then be held to an exact sum.
        const double area = (grid.width() - 2 * grid.frameWidth()) / pixelsPerTwip();
        QList<int> changedNow;
        double sum = 0;
        for (int c = 0; c < grid.ColumnCount(); ++c) {
            sum += grid.Column(c).width;
            // A difference of up to one pixel, expressed in twips, counts as unchanged; it comes
            // from the rounding of the grid's own width.
            if (qAbs(grid.Column(c).width - designed[c]) > 1 / pixelsPerTwip())
                changedNow << c;
        }
        QCOMPARE(changedNow, changed);
        QVERIFY2(qAbs(sum - area) < 1e-6, qPrintable(u"%1 of %2"_qs.arg(sum).arg(area)));
        // The changed columns keep their designed proportions among themselves.
        for (const int c : changed)
            QVERIFY(qAbs(grid.Column(c).width / designed[c] -
                         grid.Column(changed.first()).width / designed[changed.first()]) < 1e-9);
        // The fractional widths must also come out in whole pixels with nothing left over. A lost
        // pixel would show as a gap at the right, an extra one would call up a scroll bar.
        int sections = 0;
        for (int c = 0; c < grid.ColumnCount(); ++c)
            sections += grid.columnWidth(c);
        QCOMPARE(sections, grid.width() - 2 * grid.frameWidth());
    }

    // Narrower than its columns' figures need, the grid never cuts a figure, a date or a total: the text
    // columns give way (down to their captions; their cells elide with a tooltip) and past that the grid
    // scrolls sideways.
    void colForceFit_narrow_figuresAndTotalsWholeTextsGiveWayThenScroll_data() {
        QTest::addColumn<double>("cellTwips");
        QTest::addColumn<bool>("scrolls");
        // The designed widths add up to only 5000, but 6000 is still narrow here: the figures need
        // more than their columns were designed for, and the name column has to pay for it.
        QTest::newRow("texts give way") << 6000.0 << false;
        QTest::newRow("scrolls sideways") << 3000.0 << true;
    }
    void colForceFit_narrow_figuresAndTotalsWholeTextsGiveWayThenScroll() {
        QFETCH(double, cellTwips);
        QFETCH(bool, scrolls);
        LynxGrid grid;
        grid.setTotalsLine(true);
        grid.AddColumn(u"Customer Name"_qs, 2800);
        grid.AddColumn(u"Mobile"_qs, 1000);
        grid.AddColumn(u"Qty"_qs, 500, LynxGrid::AlignCenter, LynxGrid::TypeNumber);
        grid.AddColumn(u"Sales"_qs, 700, LynxGrid::AlignRight, LynxGrid::TypeNumber, u"0.00"_qs);
        grid.setRedraw(true);
        for (int r = 0; r < 300; ++r)
            grid.addRow(QStringList{u"A customer with a long name %1"_qs.arg(r), u"98%1"_qs.arg(10000000 + r),
                                    QString::number(1000 + r), u"%1.25"_qs.arg(100000 + r)});
        // The widest figure far down the list, past the rows a fit looks at.
        grid.addRow(QStringList{u"Last"_qs, u"9812345678"_qs, u"7"_qs, u"7105632.50"_qs});
        grid.resize(twips(cellTwips) + 2 * grid.frameWidth(), twips(3000));
        grid.show();
        grid.ColForceFit();
        // Both columns are left-aligned without a number type. What tells them apart is their
        // content: names in one, digits in the other.
        QVERIFY(grid.isTextColumn(0) && !grid.isTextColumn(1));
        const QFontMetrics cells = grid.fontMetrics();
        // Totals are measured in the header's font, not the cells', and can be the widest text of
        // a column: the Sales total is 37150557.50, a digit longer than its longest cell.
        const QFontMetrics totals(grid.horizontalHeader()->font());
        for (int c = 1; c < grid.ColumnCount(); ++c) {
            const int room = grid.columnWidth(c) - 8;
            for (int r = 0; r < grid.ItemCount(); ++r)
                QVERIFY2(cells.horizontalAdvance(grid.CellText(r, c)) <= room,
                         qPrintable(u"%1 in %2 px"_qs.arg(grid.CellText(r, c)).arg(room)));
            QVERIFY2(totals.horizontalAdvance(grid.TotalText(c)) <= room,
                     qPrintable(u"%1 in %2 px"_qs.arg(grid.TotalText(c)).arg(room)));
        }
        QVERIFY(grid.Column(0).width < 2800);
        // The caption is the lower limit for a text column. Once it is reached, further narrowing
        // has to come from scrolling.
        QVERIFY(grid.columnWidth(0) >=
                QFontMetrics(grid.horizontalHeader()->font()).horizontalAdvance(u"Customer Name"_qs));
        // Lets the event loop run so that pending layout work can update the scroll bar's range
        // before it is read.
        QTest::qWait(5);
        QCOMPARE(grid.horizontalScrollBar()->maximum() > 0, scrolls);
    }

    // Columns of figures designed a little short of their caption or their cells get what those need, and
    // the text column gives way for them.
    void colForceFit_shortFigureColumns_fitCaptionAndCellsWhenThereIsRoom() {
        LynxGrid grid;
        grid.AddColumn(u"Item Name"_qs, 2500);
        grid.AddColumn(u"Sale Price"_qs, 400, LynxGrid::AlignRight);
        grid.AddColumn(u"Date"_qs, 400);
        grid.setRedraw(true);
        grid.addRow(QStringList{u"Basmati Rice 5kg"_qs, u"450.00"_qs, u"14-05-2026"_qs});
        const int caption = QFontMetrics(grid.horizontalHeader()->font()).horizontalAdvance(u"Sale Price"_qs);
        const int date = grid.fontMetrics().horizontalAdvance(u"14-05-2026"_qs);
        // Exactly the designed sum, 2500 + 400 + 400. There is nothing to shrink or share out, yet
        // the two short columns must still grow at the cost of Item Name.
        grid.resize(twips(3300) + 2 * grid.frameWidth(), twips(3000));
        grid.ColForceFit();
        QVERIFY2(grid.columnWidth(1) >= caption + 4, qPrintable(QString::number(grid.columnWidth(1))));
        QVERIFY2(grid.columnWidth(2) >= date + 8, qPrintable(QString::number(grid.columnWidth(2))));
        QVERIFY(grid.Column(0).width < 2500);
        // The added pixels are more than the two short columns need, so the rest goes to the text
        // column, which now ends above its designed 2500.
        grid.resize(twips(3300) + 3 * (caption + date) + 2 * grid.frameWidth(), twips(3000));
        grid.ColForceFit();
        QVERIFY2(grid.columnWidth(1) >= caption + 4, qPrintable(QString::number(grid.columnWidth(1))));
        QVERIFY2(grid.columnWidth(2) >= date + 8, qPrintable(QString::number(grid.columnWidth(2))));
        QVERIFY(grid.Column(0).width > 2500);
    }

    // Fitted again and again (each resize of the window fits), the widths stay what the fit makes of the
    // designed ones: a grid that grows and shrinks back ends as it began.
    void colForceFit_growAndShrinkBack_endsAsDesigned() {
        LynxGrid grid;
        grid.AddColumn(u"Item"_qs, 1500);
        grid.AddColumn(u"Qty"_qs, 700, LynxGrid::AlignCenter, LynxGrid::TypeNumber);
        grid.AddColumn(u"Sales"_qs, 1200, LynxGrid::AlignRight, LynxGrid::TypeNumber);
        // 3400 is the designed sum, 1500 + 700 + 1200. If a fit started from the widths of the one
        // before, the squeeze to 2000 would leave its mark on the last step.
        for (const double cell : {3400.0, 8000.0, 2000.0, 3400.0}) {
            grid.resize(twips(cell) + 2 * grid.frameWidth(), twips(3000));
            grid.ColForceFit();
        }
        QVERIFY(qAbs(grid.Column(1).width - 700) < 1 / pixelsPerTwip());
        QVERIFY(qAbs(grid.Column(2).width - 1200) < 1 / pixelsPerTwip());
    }

    // A zero-width column and an invisible one get no share of the width, and the 600 designed for
    // the invisible one is not reserved. The two 1000-wide columns therefore split the room
    // equally.
    void colForceFit_leavesHiddenAndZeroWidthColumnsOut() {
        LynxGrid grid;
        grid.setRowNumbers(true);
        grid.AddColumn(QStringLiteral("Date"), 1000);
        grid.AddColumn(QStringLiteral("ID"), 0);
        grid.AddColumn(QStringLiteral("Name"), 1000);
        grid.AddColumn(QStringLiteral("Del."), 600, 5, LynxGrid::TypeButton, QString(), QString(), 4, false,
                       0, false);
        grid.setWidthTwips(9000);
        grid.ColForceFit();
        QCOMPARE(grid.Column(1).width, 0.0);
        QCOMPARE(grid.columnWidth(1), 0);
        QVERIFY(grid.isColumnHidden(3));
        QCOMPARE(grid.Column(0).width, grid.Column(2).width);
        // The strip with the row numbers takes room as well, so the columns have to fill what is
        // left beside it, to the pixel.
        const int cells = grid.width() - 2 * grid.frameWidth() - grid.verticalHeader()->maximumWidth();
        QCOMPARE(grid.columnWidth(0) + grid.columnWidth(2), cells);
    }

    // The visible widths add up to 0, so there is no proportion to share the room by. The fit has
    // to leave the widths alone instead of dividing by that sum.
    void colForceFit_withNoVisibleWidth_changesNothing() {
        LynxGrid grid;
        grid.AddColumn(QStringLiteral("ID"), 0);
        grid.AddColumn(QStringLiteral("X"), 800, 4, 0, QString(), QString(), 4, false, 0, false);
        grid.setWidthTwips(5000);
        grid.ColForceFit();
        QCOMPARE(grid.Column(0).width, 0.0);
        QCOMPARE(grid.Column(1).width, 800.0);
    }

    // Columns 7 and 8 are button columns in addItemColumns, 1 and 3 are plain. Mouse and Space
    // must raise the same signal, and on a plain cell neither may raise it.
    void buttonCells_data() {
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("bySpace");
        QTest::addColumn<bool>("raised");
        QTest::newRow("mouse on Active raises column 7") << 7 << false << true;
        QTest::newRow("mouse on Item Name raises nothing") << 1 << false << false;
        QTest::newRow("Space on Delete raises column 8") << 8 << true << true;
        QTest::newRow("Space on Group raises nothing") << 3 << true << false;
    }
    void buttonCells() {
        QFETCH(int, column);
        QFETCH(bool, bySpace);
        QFETCH(bool, raised);
        LynxGrid grid;
        grid.setRowNumbers(true);
        addItemColumns(grid);
        grid.resize(900, 300);
        grid.ColForceFit();
        grid.setRedraw(true);
        for (int i = 0; i < 3; ++i) {
            const int row = grid.AddItem(QString::number(100 + i));
            grid.setCellText(row, 1, QStringLiteral("Item %1").arg(i));
            grid.setCellText(row, 7, QStringLiteral("On"));
            grid.setCellText(row, 8, QStringLiteral("Delete"));
        }
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        QSignalSpy spy(&grid, &LynxGrid::CellButtonClick);
        if (bySpace) {
            grid.setFocus();
            // Space acts on the current cell of the focused grid, so both have to be set before
            // the key is sent.
            grid.setCurrentIndex(grid.model()->index(1, column));
            QTest::keyClick(&grid, Qt::Key_Space);
        } else {
            // The click goes to the viewport, with the middle of the cell's rectangle as its
            // position.
            QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.cellRect(1, column).center());
        }
        QCOMPARE(spy.size(), raised ? 1 : 0);
        if (raised) {
            // The signal carries row and column in that order. The click has also made its row the
            // current one, so the id can be fetched from column 0: row 1 was added as 100 + 1 =
            // 101.
            QCOMPARE(spy.at(0).at(0).toInt(), 1);
            QCOMPARE(spy.at(0).at(1).toInt(), column);
            QCOMPARE(grid.Row(), 1);
            QCOMPARE(grid.CellText(grid.Row(), 0), u"101"_qs);
        }
    }

    // Twelve listed columns, two of them (ID and Items) with width 0, leave ten on screen. "Del."
    // comes after them as column 12 and is invisible; fitting the widths must not bring any of the
    // three back.
    void hiddenDelColumn_isNeverShown() {
        LynxGrid grid;
        const QList<std::pair<QString, double>> columns{
            {u"Date"_qs, 1000},    {u"ID"_qs, 0},       {u"Order No."_qs, 1120}, {u"Name"_qs, 1500},
            {u"Address"_qs, 1450}, {u"City"_qs, 1100},  {u"Comment"_qs, 1000},   {u"Items"_qs, 0},
            {u"Qty"_qs, 700},      {u"Value"_qs, 1200}, {u"Mobile"_qs, 1200},    {u"O.Status"_qs, 1200}};
        for (const auto& [caption, width] : columns)
            grid.AddColumn(caption, width);
        grid.AddColumn(u"Del."_qs, 0, 5, LynxGrid::TypeButton, QString(), QString(), 4, false, 0, false);
        grid.resize(1000, 400);
        grid.ColForceFit();
        int shown = 0;
        for (int c = 0; c < grid.ColumnCount(); ++c)
            if (!grid.isColumnHidden(c) && grid.columnWidth(c) > 0)
                ++shown;
        QCOMPARE(shown, 10);
        QVERIFY(grid.isColumnHidden(12));
        const int row = grid.AddItem(u"01-01-2026"_qs);
        // A column of width 0 still stores its text, so it can carry values that the user does not
        // see.
        grid.setCellText(row, 7, u"3"_qs);
        QCOMPARE(grid.CellText(row, 7), u"3"_qs);
    }

    // Two data rows make the totals line row 2. Its header text is empty, so it is not taken for a
    // third item.
    void rowNumbers_countFromOne_totalsLineHasNone() {
        LynxGrid grid;
        grid.setRowNumbers(true);
        grid.setTotalsLine(true);
        grid.AddColumn(QStringLiteral("A"));
        grid.setRedraw(true);
        addRows(grid, {u"a"_qs, u"b"_qs});
        QCOMPARE(grid.model()->headerData(0, Qt::Vertical).toString(), u"1"_qs);
        QCOMPARE(grid.model()->headerData(1, Qt::Vertical).toString(), u"2"_qs);
        QCOMPARE(grid.model()->headerData(2, Qt::Vertical).toString(), QString());
    }

    void readOnlyFullRowSelection() {
        LynxGrid grid;
        QCOMPARE(grid.editTriggers(), QAbstractItemView::NoEditTriggers);
        QCOMPARE(grid.selectionBehavior(), QAbstractItemView::SelectRows);
        QCOMPARE(grid.selectionMode(), QAbstractItemView::SingleSelection);
        QVERIFY(!grid.horizontalHeader()->sectionsMovable());
        QCOMPARE(grid.horizontalHeader()->sectionResizeMode(0 + 0), QHeaderView::Fixed);
    }
};

// Supplies main() with an application object and runs the slots. The class with Q_OBJECT is
// declared in a .cpp file, so the code moc generates for it has to be included at the end, after
// the class.
QTEST_MAIN(TestLynxGrid)
#include "tst_lynxgrid.moc"
