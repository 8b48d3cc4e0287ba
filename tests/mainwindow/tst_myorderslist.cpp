/*
 * Checks that the My Orders list, which shows its newest rows first and reads the rest afterwards,
 * ends up the same as a list filled in one pass. Shown fills a fresh store and opens the real
 * window on it; a click on the side bar entry starts the load. Tests look at the grid straight
 * after that click, then let the event loop run until the panel expects no more rows. Apart from
 * the failed read, the result is compared with a reference grid that fillAtOnce builds from the
 * same database.
 */
#include "../views/OrderLines.h"
#include "TestDatabase.h"
#include "WindowParts.h"
#include "mainwindow/GridFill.h"
#include "mainwindow/frmAccounts.h"
#include "mainwindow/panels/OrdersPanel.h"
#include "mainwindow/panels/PanelParts.h"
#include "platform/widgets/FlatButton.h"
#include "platform/widgets/LynxGrid.h"
#include "platform/widgets/MessageBox.h"
#include "startup/Settings.h"
#include "startup/StoreProfile.h"
#include "views/KeptOrderRows.h"
#include "views/MyOrdersView.h"

#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QTest>

using namespace orvane;
using orvane::test::part;

namespace {

// Two minutes as an upper limit: the QTRY macros stop waiting as soon as their condition holds, so
// a quick load is not slowed by it.
constexpr int kWaitMs = 120000;

// A store of `orders` orders of one to four lines: names in either case and with accents, amounts with
// cents, some orders without an address; the kept rows made as at start-up.
void fillStore(Database& db, int orders) {
    QList<test::OrderLine> lines;
    const QStringList names{u"Asha Rao"_qs, u"ASHA RAO"_qs, u"Zoë Fernandes"_qs, u"dev patel"_qs, u"Ömer"_qs};
    const QStringList statuses{u"Pending"_qs, u"Delivered"_qs, u"Cancelled"_qs};
    for (int order = 1; order <= orders; ++order) {
        for (int line = 0; line <= order % 4; ++line) {
            lines.append({.date = test::day(2024, 1, 1).addDays(order / 7),
                          .vchNo = 1000 + order,
                          .name = names.at(order % names.size()),
                          .item = u"Item %1"_qs.arg(line),
                          .qty = (order + line) % 5 + 1,
                          .amount = 10.25 * (order % 13) + 0.05 * line,
                          .mobile = u"98%1"_qs.arg(order, 8, 10, QLatin1Char('0')),
                          .status = statuses.at(order % statuses.size()),
                          .address = order % 9 == 0 ? QVariant() : QVariant(u"Street %1"_qs.arg(order % 50)),
                          .city = u"Pune"_qs});
        }
    }
    // The lines are committed as one batch before the kept rows are brought up to date from them.
    Transaction transaction(db);
    test::addLines(db, lines);
    transaction.commit();
    QVERIFY(KeptOrderRows::ensureCurrent(db));
}

// The list as one fill of a grid made like the panel's: what My Orders showed before it loaded in stages.
void fillAtOnce(Database& db, LynxGrid& grid) {
    // The grid takes its columns from the view's own definitions, so cells and totals can be
    // compared by position.
    addColumns(grid, MyOrdersView::columns);
    GridFiller filler(grid);
    MyOrdersView(db).forEachRowUtf8([&filler](std::span<const QByteArrayView> row) { filler.add(row); });
    filler.finish();
}

// A negative count takes the whole grid; otherwise only the first `count` rows are read, and the
// grid must hold at least that many.
QList<QStringList> rowsInView(const LynxGrid& grid, int count = -1) {
    QList<QStringList> rows;
    for (int r = 0; r < (count < 0 ? grid.ItemCount() : count); ++r)
        rows.append(grid.RowTexts(r));
    return rows;
}

QStringList totals(const LynxGrid& grid) {
    QStringList texts;
    for (int c = 0; c < grid.ColumnCount(); ++c)
        texts.append(grid.TotalText(c));
    return texts;
}

Settings settingsFor() {
    Settings settings;
    settings.dbPassword = test::testDbPassword();
    return settings;
}

// The member order matters: members are destroyed in reverse, so the window goes before the
// settings and the store it was built on.
struct Shown {
    test::TestDatabase store;
    Settings settings = settingsFor();
    std::unique_ptr<frmAccounts> window;
    LynxGrid* grid = nullptr;
    OrdersPanel* panel = nullptr;

    explicit Shown(int orders) {
        // The rows go in before the window is made, so it starts on a store that is already full.
        fillStore(store.db(), orders);
        window = std::make_unique<frmAccounts>(store.db(), settings, StoreProfile{});
        window->show();
        grid = part<LynxGrid>(*window, "Grid1");
        // The cast is not checked at run time, so index 1 must stay the My Orders panel, the same
        // entry the tests click.
        panel = static_cast<OrdersPanel*>(window->panelOf(1));
    }
    void clickEntry(int entry) { QTest::mouseClick(window->cmdSideBar[entry], Qt::LeftButton); }
};

} // namespace

class TestMyOrdersList : public QObject {
    Q_OBJECT

private slots:
    void init() {
        // Boxes are recorded instead of waiting for an answer, and taking the record here drops
        // whatever an earlier test left.
        MessageBox::setRecording(true);
        MessageBox::takeRecorded();
    }

    void longList_newestShownAtOnce_thenTheSameListAsOneFill_data() {
        // The rows sit on both sides of the limit: exactly firstRows orders need no second stage,
        // one more leaves a rest of a single row, and the last leaves 2 * firstRows + 17 rows to
        // come.
        QTest::addColumn<int>("orders");
        QTest::addColumn<bool>("staged");
        QTest::newRow("as many as shown at once") << int(OrdersPanel::firstRows) << false;
        QTest::newRow("one more") << int(OrdersPanel::firstRows) + 1 << true;
        QTest::newRow("several times as many") << 3 * int(OrdersPanel::firstRows) + 17 << true;
    }
    void longList_newestShownAtOnce_thenTheSameListAsOneFill() {
        QFETCH(int, orders);
        QFETCH(bool, staged);
        Shown shown(orders);
        LynxGrid reference;
        fillAtOnce(shown.store.db(), reference);
        // Orders have up to four lines each, yet the list must hold one row for each order.
        QCOMPARE(reference.ItemCount(), orders);

        shown.clickEntry(1);
        QCOMPARE(shown.grid->rowsComing(), staged);
        const int first = staged ? int(OrdersPanel::firstRows) : orders;
        QCOMPARE(shown.grid->ItemCount(), first);
        // The first stage must be the head of the final list, in the same order, so that nothing
        // in view moves when the rest arrives.
        QCOMPARE(rowsInView(*shown.grid), rowsInView(reference, first));
        if (staged) {
            QVERIFY(shown.grid->comingNote()->isVisible());
            // What takes every row waits for the rest.
            std::unique_ptr<QMenu> menu(shown.grid->createContextMenu());
            // Captions carry '&' access key marks, which are removed before the texts are matched.
            for (QAction* action : menu->actions()) {
                const QString text = action->text().remove(u'&');
                if (text.startsWith(u"Copy all"_qs) || text.startsWith(u"Export"_qs) ||
                    text.startsWith(u"Print"_qs) || text.startsWith(u"Save as PDF"_qs) ||
                    text.startsWith(u"Find"_qs))
                    QVERIFY2(!action->isEnabled(), qPrintable(text));
            }
        }

        // The wait runs the event loop, which lets the remaining rows reach the grid.
        QTRY_VERIFY_WITH_TIMEOUT(!shown.panel->rowsComing(), kWaitMs);
        QVERIFY(!shown.grid->rowsComing());
        // The note may not exist at all when the list came in one stage, hence the null check
        // before its visibility.
        QVERIFY(!shown.grid->comingNote() || !shown.grid->comingNote()->isVisible());
        QCOMPARE(shown.grid->ItemCount(), orders);
        QCOMPARE(rowsInView(*shown.grid), rowsInView(reference));
        // Equal rows do not prove equal totals: a total taken over the first stage alone would
        // show up here.
        QCOMPARE(totals(*shown.grid), totals(reference));
        // The list is the lines grouped by its statement, newest order first.
        GridRows fromLines;
        // The reference grid and the panel could share a mistake, so one cell of the first row and
        // one of the last are also checked against rows grouped directly from the order lines.
        MyOrdersView(shown.store.db()).forEachRowFromLines([&](const QStringList& row) {
            fromLines.append(row);
        });
        QCOMPARE(shown.grid->CellText(0, MyOrdersView::OrderNo), fromLines.first().at(MyOrdersView::OrderNo));
        QCOMPARE(shown.grid->CellText(orders - 1, MyOrdersView::Value),
                 fromLines.last().at(MyOrdersView::Value));
        QVERIFY(MessageBox::takeRecorded().isEmpty());
    }

    // A caption clicked while the rest is read sorts the whole list once it is in, never the first rows
    // alone.
    void sortWhileTheRestIsRead_sortsTheWholeList() {
        const int orders = 2 * int(OrdersPanel::firstRows) + 5;
        Shown shown(orders);
        LynxGrid reference;
        fillAtOnce(shown.store.db(), reference);
        // The reference is sorted only after it is full, which is the result the staged list has
        // to reach.
        reference.sortBy(MyOrdersView::Name, Qt::AscendingOrder);

        shown.clickEntry(1);
        QVERIFY(shown.grid->rowsComing());
        const QList<QStringList> firstRows = rowsInView(*shown.grid);
        QHeaderView* header = shown.grid->horizontalHeader();
        // The point lies 4 pixels inside the Name section, at half the header's height, so the
        // click lands on the caption.
        QTest::mouseClick(
            header->viewport(), Qt::LeftButton, {},
            QPoint(header->sectionViewportPosition(MyOrdersView::Name) + 4, header->height() / 2));
        QCOMPARE(shown.grid->SortColumn(), int(MyOrdersView::Name));
        QCOMPARE(shown.grid->SortOrder(), Qt::AscendingOrder);
        // The chosen column and direction are set at once, but the rows in view must not move
        // until the rest is in.
        QCOMPARE(rowsInView(*shown.grid), firstRows);
        QVERIFY(shown.grid->comingNote()->text().contains(u"sorted by Name"_qs));

        QTRY_VERIFY_WITH_TIMEOUT(!shown.panel->rowsComing(), kWaitMs);
        QCOMPARE(shown.grid->ItemCount(), orders);
        QCOMPARE(shown.grid->SortColumn(), int(MyOrdersView::Name));
        // The store has only five names, so many rows tie on Name; the tied rows must also come in
        // the same order as in the reference.
        QCOMPARE(rowsInView(*shown.grid), rowsInView(reference));
        QVERIFY(MessageBox::takeRecorded().isEmpty());
    }

    // The owner moves on while the rest is read, or opens the list again: the list is whole when it is
    // next seen, each row once.
    void clickElsewhereOrAgainWhileTheRestIsRead_listWholeOnce() {
        const int orders = 2 * int(OrdersPanel::firstRows) + 5;
        Shown shown(orders);
        LynxGrid reference;
        fillAtOnce(shown.store.db(), reference);

        shown.clickEntry(1);
        QVERIFY(shown.grid->rowsComing());
        // Leaving the panel must not stop the load: it has to finish while another entry is open.
        shown.clickEntry(0);
        QTRY_VERIFY_WITH_TIMEOUT(!shown.panel->rowsComing(), kWaitMs);
        QCOMPARE(rowsInView(*shown.grid), rowsInView(reference));

        // The second click comes while the first load may still be running. The grid must start
        // again from firstRows, not add to the rows it already has.
        shown.clickEntry(1);
        shown.clickEntry(1);
        QVERIFY(shown.grid->rowsComing());
        QCOMPARE(shown.grid->ItemCount(), int(OrdersPanel::firstRows));
        QTRY_VERIFY_WITH_TIMEOUT(!shown.panel->rowsComing(), kWaitMs);
        QCOMPARE(shown.grid->ItemCount(), orders);
        QCOMPARE(rowsInView(*shown.grid), rowsInView(reference));
        QCOMPARE(totals(*shown.grid), totals(reference));
        QVERIFY(MessageBox::takeRecorded().isEmpty());
    }

    // The rest cannot be read (the file no longer opens with the settings' password): the newest orders
    // stay in view, the wait ends and the error is told once.
    void restUnreadable_firstRowsStayAndTheErrorIsTold() {
        const int orders = int(OrdersPanel::firstRows) + 50;
        Shown shown(orders);
        // Changed after the window was built: the first rows still appear, and only the later read
        // fails on the wrong password.
        shown.settings.dbPassword = u"not the file's password"_qs;
        shown.clickEntry(1);
        QVERIFY(shown.grid->rowsComing());
        QTRY_VERIFY_WITH_TIMEOUT(!shown.panel->rowsComing(), kWaitMs);
        // After a failure the grid must leave its waiting state too, with the first stage kept as
        // it was.
        QVERIFY(!shown.grid->rowsComing());
        QCOMPARE(shown.grid->ItemCount(), int(OrdersPanel::firstRows));
        const auto told = MessageBox::takeRecorded();
        QCOMPARE(told.size(), 1);
        QVERIFY2(told.first().text.startsWith(u"Error "_qs), qPrintable(told.first().text));
        // The message must name the error without giving away the password that was tried.
        QVERIFY(!told.first().text.contains(shown.settings.dbPassword));
    }
};

// The moc output is included below because the Q_OBJECT class is declared in this source file and
// not in a header.
QTEST_MAIN(TestMyOrdersList)
#include "tst_myorderslist.moc"
