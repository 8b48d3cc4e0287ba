// While the window reads the sales columns of a large copy behind it, a sales panel never reads the file on
// the window's thread: it says that it reads, keeps its lists, and loads itself from the columns once they
// are ready, if it is still the panel in view. A small copy, or one the columns cannot hold, is read the
// plain way.
#include "SignedInWindow.h"
#include "WindowParts.h"
#include "mainwindow/frmAccounts.h"
#include "platform/db/Database.h"
#include "platform/widgets/DatePicker.h"
#include "platform/widgets/LynxGrid.h"
#include "views/DashboardView.h"
#include "views/GroupWiseSalesView.h"
#include "views/ItemWiseSalesView.h"
#include "views/columns/SalesCopy.h"

#include <QLabel>
#include <QTest>

using namespace orvane;
using namespace Qt::Literals::StringLiterals;
using orvane::test::part;

namespace {

const QDate kToday(2026, 5, 14); // the fixture's clock

// Order lines over the sixty days up to today, three to an order, with names that differ in case and
// prices with cents.
void addOrderLines(Database& db, int lines) {
    Transaction writing(db);
    for (int i = 0; i < lines; ++i) {
        const int order = i / 3;
        const int customer = (order * 7) % 150;
        db.execute(
            u"INSERT INTO Inventory (\"Date\", TransactionType, VchNo, FarmerName, ContactNo1, ItemName,"
            u" ItemGroupName, Qty, BasicAmount, SubType) VALUES (?1, 'Order', ?2, ?3, ?4, ?5, ?6, ?7, ?8,"
            u" ?9)"_s,
            {kToday.addDays(-(order % 60)), 5000 + order,
             (customer % 5 == 0 ? u"CUSTOMER %1"_s : u"Customer %1"_s).arg(customer), u"98%1"_s.arg(customer),
             u"Item %1"_s.arg(i % 40), u"Group %1"_s.arg(i % 6), 1 + i % 4,
             double(100 + (i * 37) % 9000) / 100, order % 11 == 0 ? u"Cancelled"_s : u"Delivered"_s});
    }
    writing.commit();
}

GridRows shownRows(const LynxGrid& grid) {
    GridRows rows;
    for (int r = 0; r < grid.ItemCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < grid.ColumnCount(); ++c)
            cells << grid.CellText(r, c);
        rows << cells;
    }
    return rows;
}

// The view's rows as the statements give them, cut to the grid's columns.
GridRows expectedRows(const GridRows& rows, const LynxGrid& grid) {
    GridRows cut;
    for (const QStringList& row : rows)
        cut << row.mid(0, grid.ColumnCount());
    return cut;
}

const QLabel* readingNote(const frmAccounts& window, int entry) {
    return window.panelOf(entry)->findChild<QLabel*>(u"lblReadingSales"_s);
}

bool saysItReads(const frmAccounts& window, int entry) {
    const QLabel* note = readingNote(window, entry);
    return note && !note->isHidden() && note->text().startsWith(u"Reading the sales"_s);
}

// The side bar's click, as its handler runs it, without turning the event loop in between.
void choose(frmAccounts& window, int entry) {
    window.GetButtonColour(entry);
    window.GetButtonValue();
}

} // namespace

class TestSalesReading : public QObject {
    Q_OBJECT

    test::MainWindowFixture m;

    // The window as signing in makes it: its constructor loads the Dashboard, before any event is taken in.
    std::unique_ptr<frmAccounts> newWindow() {
        auto window = std::make_unique<frmAccounts>(m.store->db(), m.settings, test::sampleProfile());
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        return window;
    }

private slots:
    void initTestCase() {
        m.start();
        m.settings.dbPassword = test::testDbPassword();
    }
    void init() { m.newStore(); }
    void cleanup() { m.endStore(); }

    // Signing in to a large copy: the Dashboard says that it reads instead of reading the file, and fills
    // itself from the columns once they are ready, with what the statements give.
    void largeCopy_firstViewWaitsForTheColumns_thenLoadsItself() {
        addOrderLines(m.store->db(), int(SalesCopy::plainLinesLimit) + 600);
        auto window = newWindow();
        QVERIFY(window->panelOf(0)->salesCopy()->reading());
        QVERIFY(m.ran.isEmpty());
        QVERIFY(saysItReads(*window, 0));
        QCOMPARE(part<LynxGrid>(*window, "Grid0")->ItemCount(), 0);

        // Once the window takes an owner's screen, the note stands in the middle of the panel, clear of the
        // lists' captions.
        window->resize(1366, 768);
        window->show();
        const QWidget& panel = *window->panelOf(0);
        const QRect note = readingNote(*window, 0)->geometry();
        QVERIFY2(qAbs(note.center().x() - panel.width() / 2) <= 1,
                 qPrintable(u"note %1..%2 in a panel %3 wide"_s.arg(note.left()).arg(note.right()).arg(
                     panel.width())));
        QVERIFY(note.top() > part<LynxGrid>(*window, "Grid0")->geometry().top() + 30);
        test::readSalesColumns(*window);
        QVERIFY(window->panelOf(0)->salesCopy()->current());
        QCOMPARE(m.ran, (QStringList{u"GetLoadGrid0"_s, u"GetLoadGrid01"_s, u"GetLoadGrid02"_s}));
        QVERIFY(readingNote(*window, 0)->isHidden());
        const LynxGrid& customers = *part<LynxGrid>(*window, "Grid0");
        QVERIFY(customers.ItemCount() > 0);
        QCOMPARE(shownRows(customers),
                 expectedRows(DashboardView(m.store->db()).topCustomers(kToday, kToday), customers));
    }

    // The copy changes (a write of the window's own): the panel asked for keeps what it showed and waits;
    // the owner moves on to another panel meanwhile, and only that one loads once the columns are ready.
    void largeCopyChanged_onlyThePanelInViewLoadsWhenReady() {
        addOrderLines(m.store->db(), int(SalesCopy::plainLinesLimit) + 600);
        auto window = m.openWindow();
        window->dtpFromDate->setDate(kToday.addDays(-59));
        choose(*window, 2);
        QCOMPARE(m.ran.last(), u"GetLoadGrid2"_s);
        const GridRows itemsBefore = shownRows(*window->gridOf(2));
        QVERIFY(!itemsBefore.isEmpty());

        m.store->db().execute(u"UPDATE Inventory SET Qty = Qty + 1 WHERE rowid % 2 = 0"_s);
        m.ran.clear();
        window->cmdOK_Click();
        QVERIFY(m.ran.isEmpty());
        QVERIFY(saysItReads(*window, 2));
        QCOMPARE(shownRows(*window->gridOf(2)), itemsBefore);
        choose(*window, 3);
        QVERIFY(m.ran.isEmpty());
        QVERIFY(saysItReads(*window, 3));

        test::readSalesColumns(*window);
        QCOMPARE(m.ran, QStringList{u"GetLoadGrid3"_s});
        QVERIFY(readingNote(*window, 3)->isHidden());
        QVERIFY(readingNote(*window, 2)->isHidden());
        const QDate from = kToday.addDays(-59);
        QCOMPARE(shownRows(*window->gridOf(3)),
                 expectedRows(GroupWiseSalesView(m.store->db()).rows(from, kToday), *window->gridOf(3)));
        // Back on the panel left behind: it loads at once, from the columns of the copy as it is now.
        choose(*window, 2);
        QCOMPARE(m.ran, (QStringList{u"GetLoadGrid3"_s, u"GetLoadGrid2"_s}));
        const GridRows itemsAfter = shownRows(*window->gridOf(2));
        QVERIFY(itemsAfter != itemsBefore);
        QCOMPARE(itemsAfter,
                 expectedRows(ItemWiseSalesView(m.store->db()).rows(from, kToday), *window->gridOf(2)));
    }

    // A small copy is read the plain way at once, even while its columns are being read.
    void smallCopy_loadsAtOnceWhileTheColumnsAreRead() {
        addOrderLines(m.store->db(), 300);
        auto window = newWindow();
        QVERIFY(window->panelOf(0)->salesCopy()->reading());
        QCOMPARE(m.ran, (QStringList{u"GetLoadGrid0"_s, u"GetLoadGrid01"_s, u"GetLoadGrid02"_s}));
        QVERIFY(!saysItReads(*window, 0));
        QVERIFY(part<LynxGrid>(*window, "Grid0")->ItemCount() > 0);
        window->show();
        test::readSalesColumns(*window);
        // The columns' arrival loads nothing again.
        QCOMPARE(m.ran.size(), 3);
    }

    // A large copy holding a value the columns cannot stand for: the panel waits only until the reading
    // finds it, then reads the file the plain way, and so does every panel after it.
    void copyTheColumnsCannotHold_readThePlainWayOnceFound() {
        addOrderLines(m.store->db(), int(SalesCopy::plainLinesLimit) + 600);
        m.store->db().execute(u"UPDATE Inventory SET \"Date\" = '2026-5-1' WHERE rowid = 17"_s);
        auto window = newWindow();
        QVERIFY(saysItReads(*window, 0));
        QVERIFY(m.ran.isEmpty());
        window->show();
        test::readSalesColumns(*window);
        QVERIFY(!window->panelOf(0)->salesCopy()->irregular().isEmpty());
        QCOMPARE(m.ran, (QStringList{u"GetLoadGrid0"_s, u"GetLoadGrid01"_s, u"GetLoadGrid02"_s}));
        QVERIFY(readingNote(*window, 0)->isHidden());
        choose(*window, 2);
        QCOMPARE(m.ran.last(), u"GetLoadGrid2"_s);
        QVERIFY(!saysItReads(*window, 2));
    }
};

QTEST_MAIN(TestSalesReading)
#include "tst_salesreading.moc"
