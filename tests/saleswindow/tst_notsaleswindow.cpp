/*
 * Drives the main window through the choice of order statuses that the sales figures leave out,
 * then checks panels, date bar and stored choice after each answer. Each test starts from a new
 * store with the same four orders, so the expected totals can be added up by hand. A test opens
 * the dialog from the date bar, ticks statuses, closes it, waits until it is gone and then
 * compares grids and labels. The fixture's list of loads, cleared before the answer that matters,
 * shows which panels loaded again.
 */
#include "../views/OrderLines.h"
#include "SignedInWindow.h"
#include "TestDatabase.h"
#include "WindowParts.h"
#include "mainwindow/NotSalesStatusDialog.h"
#include "mainwindow/frmAccounts.h"
#include "mainwindow/panels/StorePerformancePanel.h"
#include "platform/widgets/DatePicker.h"
#include "platform/widgets/DatePresetBox.h"
#include "platform/widgets/FlatButton.h"
#include "platform/widgets/LynxGrid.h"
#include "platform/widgets/MessageBox.h"
#include "views/NotSalesStatuses.h"

#include <QLabel>
#include <QListWidgetItem>
#include <QPointer>
#include <QPushButton>
#include <QTest>

using namespace orvane;
using namespace Qt::Literals::StringLiterals;
using orvane::test::addLines;
using orvane::test::day;
using orvane::test::OrderLine;
using orvane::test::part;

namespace {

// Four orders of the fixture's today (14-05-2026): 105.35 in all, 70.10 without the cancelled ones.
QList<OrderLine> sampleLines() {
    // No test here sets a date, so the lines must lie on the day the window opens with. Each
    // choice gives a total of its own: without Cancelled 40.10 + 30 = 70.10, without Returned
    // 40.10 + 25.25 + 10 = 75.35. Both of Bob's orders are Cancelled, so he drops out of the
    // customers altogether.
    const QDate today = day(2026, 5, 14);
    return {{.date = today,
             .vchNo = 1,
             .name = u"Ann"_s,
             .item = u"Tea"_s,
             .group = u"Drinks"_s,
             .qty = 2,
             .amount = 40.10,
             .mobile = u"111"_s,
             .status = u"Delivered"_s},
            {.date = today,
             .vchNo = 2,
             .name = u"Bob"_s,
             .item = u"Milk"_s,
             .group = u"Dairy"_s,
             .qty = 1,
             .amount = 25.25,
             .mobile = u"222"_s,
             .status = u"Cancelled"_s},
            {.date = today,
             .vchNo = 3,
             .name = u"Cy"_s,
             .item = u"Bread"_s,
             .group = u"Bakery"_s,
             .qty = 3,
             .amount = 30,
             .mobile = u"333"_s,
             .status = u"Returned"_s},
            {.date = today,
             .vchNo = 4,
             .name = u"Bob"_s,
             .item = u"Tea"_s,
             .group = u"Drinks"_s,
             .qty = 1,
             .amount = 10,
             .mobile = u"222"_s,
             .status = u"Cancelled"_s}};
}

QStringList column(const LynxGrid& grid, int c) {
    QStringList cells;
    for (int r = 0; r < grid.ItemCount(); ++r)
        cells << grid.CellText(r, c);
    return cells;
}

// Joins the first `columns` cells of a row with a bar, so that a whole grid compares as one list,
// including the order of its rows.
QStringList rows(const LynxGrid& grid, int columns) {
    QStringList out;
    for (int r = 0; r < grid.ItemCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < columns; ++c)
            cells << grid.CellText(r, c);
        out << cells.join(u'|');
    }
    return out;
}

// Looks up just the statuses passed in and keeps their order, so the tests pass all three of the
// sample and compare with a plain list.
QStringList checked(const NotSalesStatusDialog& dialog, const QStringList& statuses) {
    QStringList out;
    for (const QString& status : statuses) {
        const QListWidgetItem* item = dialog.item(status);
        // QVERIFY cannot stand here: it leaves with a bare return, which a function with a result
        // does not allow. Stopping also keeps the null item from being read below.
        if (!item)
            qFatal("the dialog does not list %s", qPrintable(status));
        if (item->checkState() == Qt::Checked)
            out << status;
    }
    return out;
}

} // namespace

class TestNotSalesWindow : public QObject {
    Q_OBJECT

    test::MainWindowFixture m;

    // The choice the date bar's button opens; the test answers it as the owner would.
    static NotSalesStatusDialog* openedChoice(frmAccounts& window) {
        // An earlier dialog must be deleted before the button is pressed again, or findChild could
        // return that one. This is why the tests wait for their QPointer to become null after each
        // answer.
        auto* dialog = window.findChild<NotSalesStatusDialog*>();
        if (!dialog || !dialog->isVisible())
            qFatal("the statuses button opened no choice");
        return dialog;
    }

private slots:
    void initTestCase() { m.start(); }
    void init() {
        // The tests save their choice in the store, so each needs its own; the lines go in before
        // a window opens and loads them.
        m.newStore();
        addLines(m.store->db(), sampleLines());
    }
    void cleanup() {
        m.endStore();
        MessageBox::takeRecorded();
    }

    void markingCancelled_reloadsThePanelWithoutItAndTheDateBarSaysSo() {
        // The fixture's file was made without the table of the choice, as an earlier version left it.
        QVERIFY(!m.store->db().tableExists(u"NotSalesStatus"_s));
        auto window = m.openWindow();
        // The access key pressed below is a shortcut, and Qt hands shortcuts to the active window
        // only.
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        auto* sales = part<QLabel>(*window, "lblSales");
        QCOMPARE(sales->text(), u"105.35"_s);
        QCOMPARE(window->lblNotCounted->text(), QString());

        // Alt+U, the button's own access key, opens the choice of every status of the local copy.
        QTest::keyClick(window.get(), Qt::Key_U, Qt::AltModifier);
        QPointer<NotSalesStatusDialog> dialog = openedChoice(*window);
        const QStringList statuses{u"Cancelled"_s, u"Delivered"_s, u"Returned"_s};
        QCOMPARE(checked(*dialog, statuses), QStringList());
        dialog->item(u"Cancelled"_s)->setCheckState(Qt::Checked);
        m.ran.clear();
        QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
        // The pointer turns null when the dialog is deleted, which need not happen within the
        // click, so this waits with the event loop running.
        QTRY_VERIFY(dialog.isNull());

        // The Dashboard, in view, loads again without the cancelled orders.
        QCOMPARE(m.ran, (QStringList{u"GetLoadGrid0"_s, u"GetLoadGrid01"_s, u"GetLoadGrid02"_s}));
        // Orders 1 and 3 are left: 40.10 + 30 = 70.10, two bills, and quantities 2 + 3 = 5.
        QCOMPARE(sales->text(), u"70.10"_s);
        QCOMPARE(part<QLabel>(*window, "lblBills")->text(), u"2"_s);
        QCOMPARE(part<QLabel>(*window, "lblStock")->text(), u"5"_s);
        QCOMPARE(column(*part<LynxGrid>(*window, "Grid0"), 0), (QStringList{u"Ann"_s, u"Cy"_s}));
        // The label puts the statuses on a second line; simplified() turns that break into a
        // space, so the text reads like the one-line tip.
        QCOMPARE(window->lblNotCounted->text().simplified(), u"Not counted: Cancelled"_s);
        QCOMPARE(window->lblNotCounted->toolTip(), u"Not counted: Cancelled"_s);
        QCOMPARE(NotSalesStatuses::load(m.store->db()).statuses(), QStringList{u"Cancelled"_s});

        // A sales view opened next leaves them out too; My Orders still lists every order.
        QTest::mouseClick(window->cmdSideBar[4], Qt::LeftButton);
        // Date Wise was not among the loads above, so this total shows that a panel opened later
        // applies the choice too.
        QCOMPARE(part<LynxGrid>(*window, "Grid4")->TotalText(3), u"70.10"_s);
        QTest::mouseClick(window->cmdSideBar[1], Qt::LeftButton);
        QCOMPARE(part<LynxGrid>(*window, "Grid1")->ItemCount(), 4);

        // Store Performance counts its figures without them, and lists every status with its orders.
        QTest::mouseClick(window->cmdSideBar[9], Qt::LeftButton);
        auto* performance = static_cast<StorePerformancePanel*>(window->panelOf(9));
        QCOMPARE(performance->figureValue(StorePerformancePanel::TotalSales)->text(), u"70.10"_s);
        // Cancelled keeps its row, with 2 orders and 25.25 + 10 = 35.25, though the total above
        // leaves them out.
        QCOMPARE(rows(*part<LynxGrid>(*window, "GridStatus"), 3),
                 (QStringList{u"Cancelled (not counted)|2|35.25"_s, u"Delivered|1|40.10"_s,
                              u"Returned|1|30.00"_s}));
        QVERIFY(MessageBox::takeRecorded().isEmpty());
    }

    void changedChoice_reloadsTheSalesViewInView_andCancelKeepsIt() {
        NotSalesStatuses::save(m.store->db(), {u"Cancelled"_s});
        auto window = m.openWindow();
        QCOMPARE(window->lblNotCounted->text().simplified(), u"Not counted: Cancelled"_s);
        QTest::mouseClick(window->cmdSideBar[4], Qt::LeftButton);
        auto* dateWise = part<LynxGrid>(*window, "Grid4");
        QCOMPARE(dateWise->TotalText(3), u"70.10"_s);

        // Cancel keeps the choice and loads nothing.
        QTest::mouseClick(window->cmdStatuses, Qt::LeftButton);
        QPointer<NotSalesStatusDialog> dialog = openedChoice(*window);
        // This tick gives Cancel something to throw away; without it, a dialog that saved on
        // Cancel would pass too.
        dialog->item(u"Delivered"_s)->setCheckState(Qt::Checked);
        m.ran.clear();
        dialog->reject();
        QTRY_VERIFY(dialog.isNull());
        QVERIFY(m.ran.isEmpty());
        QCOMPARE(NotSalesStatuses::load(m.store->db()).statuses(), QStringList{u"Cancelled"_s});

        // Returned instead of Cancelled: Date Wise, in view, loads again.
        QTest::mouseClick(window->cmdStatuses, Qt::LeftButton);
        dialog = openedChoice(*window);
        const QStringList statuses{u"Cancelled"_s, u"Delivered"_s, u"Returned"_s};
        QCOMPARE(checked(*dialog, statuses), QStringList{u"Cancelled"_s});
        dialog->item(u"Cancelled"_s)->setCheckState(Qt::Unchecked);
        dialog->item(u"Returned"_s)->setCheckState(Qt::Checked);
        QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
        QTRY_VERIFY(dialog.isNull());
        // The list was cleared before Cancel and was still empty after it, so the one name comes
        // from this OK.
        QCOMPARE(m.ran, QStringList{u"GetLoadGrid4"_s});
        // Orders 1, 2 and 4 count now: 40.10 + 25.25 + 10 = 75.35.
        QCOMPARE(dateWise->TotalText(3), u"75.35"_s);
        QCOMPARE(window->lblNotCounted->toolTip(), u"Not counted: Returned"_s);

        // A long list is cut short on the date bar, and the tip names every status.
        QTest::mouseClick(window->cmdStatuses, Qt::LeftButton);
        dialog = openedChoice(*window);
        for (const QString& status : statuses)
            dialog->item(status)->setCheckState(Qt::Checked);
        QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
        QTRY_VERIFY(dialog.isNull());
        QCOMPARE(window->lblNotCounted->toolTip(), u"Not counted: Cancelled, Delivered, Returned"_s);
        const QStringList lines = window->lblNotCounted->text().split(u'\n');
        QCOMPARE(lines.size(), 2);
        // Measured with the label's own font, so the check holds whatever font the machine has.
        QVERIFY(window->lblNotCounted->fontMetrics().horizontalAdvance(lines.at(1)) <=
                window->lblNotCounted->width());
        // The sample has no status beyond these three, so no order is left to make a row.
        QCOMPARE(dateWise->ItemCount(), 0);

        // Nothing marked: the date bar says nothing and the figures are all the orders' again.
        QTest::mouseClick(window->cmdStatuses, Qt::LeftButton);
        dialog = openedChoice(*window);
        for (const QString& status : statuses)
            dialog->item(status)->setCheckState(Qt::Unchecked);
        QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
        QTRY_VERIFY(dialog.isNull());
        QCOMPARE(window->lblNotCounted->text(), QString());
        QCOMPARE(window->lblNotCounted->toolTip(), QString());
        QCOMPARE(dateWise->TotalText(3), u"105.35"_s);
        QVERIFY(MessageBox::takeRecorded().isEmpty());
    }

    void statusesButton_fitsTheDateBarBesideTheOthers() {
        auto window = m.openWindow();
        const QRect bar = window->fraCreateAccount->rect();
        const QList<QWidget*> others{window->Label9,    window->dtpFromDate, window->Label6,
                                     window->dtpToDate, window->cmdOK,       window->lblRange,
                                     window->cboRange,  window->cmdRefresh,  window->lblTime};
        for (QWidget* added :
             {static_cast<QWidget*>(window->cmdStatuses), static_cast<QWidget*>(window->lblNotCounted)}) {
            // geometry() is in the parent's coordinates, so the frame must be the parent before
            // its own rect() can be compared with it.
            QCOMPARE(added->parentWidget(), window->fraCreateAccount);
            QVERIFY(bar.contains(added->geometry()));
            for (QWidget* other : others)
                QVERIFY2(!added->geometry().intersects(other->geometry()), qPrintable(other->objectName()));
        }
        // Its access key is its own in the whole window.
        int withU = 0;
        // Counts the buttons and labels that claim Alt+U, whatever the case of the letter. A label
        // counts only with a buddy, since without one its ampersand makes no shortcut. With two
        // claims the key would be ambiguous, and Qt would not click the button.
        for (const QAbstractButton* button : window->findChildren<QAbstractButton*>())
            withU += int(button->text().contains(u"&u"_s, Qt::CaseInsensitive));
        for (const QLabel* label : window->findChildren<QLabel*>())
            withU += int(label->buddy() && label->text().contains(u"&u"_s, Qt::CaseInsensitive));
        QCOMPARE(withU, 1);
    }
};

QTEST_MAIN(TestNotSalesWindow)
#include "tst_notsaleswindow.moc"
