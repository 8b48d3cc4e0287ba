/*
 * Drives the admin window as a user would, with clicks and key presses, and checks what it shows,
 * which loading steps it runs and what its lists export. The fixture `m` holds the store, the
 * settings and `ran`, the names of the loading steps in the order they ran. A test opens a window,
 * usually clears `ran`, acts, then compares `ran` and the widgets. The expected dates and times
 * rest on a test clock standing at 14 May 2026, 14:05, and message boxes are recorded and read
 * back from a queue, so leftovers have to be drained before the step under test.
 */
#include "DamagedFile.h"
#include "SignedInWindow.h"
#include "TestDatabase.h"
#include "WindowParts.h"
#include "mainwindow/frmAccounts.h"
#include "mainwindow/panels/StorePerformancePanel.h"
#include "platform/base/Clock.h"
#include "platform/widgets/DatePicker.h"
#include "platform/widgets/FlatButton.h"
#include "platform/widgets/LynxGrid.h"
#include "platform/widgets/LynxGridXlsx.h"
#include "platform/widgets/MessageBox.h"
#include "platform/widgets/Twips.h"
#include "startup/Settings.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace orvane;
using orvane::test::part;

namespace {

// The two colours swap roles on the side bar: the selected entry has a white back and grey text,
// while the other entries have a grey back and turn their text white when hovered.
const QColor white(0xFF, 0xFF, 0xFF);
const QColor grey(0x80, 0x80, 0x80);

// Three order lines of 0.334 on three days, each its own item, group and customer: every cell shows "0.33"
// while the range's exact sum rounds to "1.00".
void addRoundingLines(Database& db) {
    // For i = 0 this gives 14 May, order 7001, "Cust 0", "980", "Item 0" and "Group 0". The names
    // differ per line so that no view merges two lines into one row. Three amounts of 0.334 add up
    // to 1.002, shown as "1.00", whereas adding the rounded cells would give 0.99. That gap is
    // what the totals test looks for.
    for (int i = 0; i < 3; ++i) {
        db.execute(
            u"INSERT INTO Inventory (\"Date\", TransactionType, VchNo, FarmerName, ContactNo1, "
            u"ItemName, ItemGroupName, Qty, BasicAmount, SubType) VALUES (?1, 'Order', ?2, ?3, ?4, ?5, ?6, "
            u"1, 0.334, 'New')"_qs,
            {QDate(2026, 5, 14 + i), 7001 + i, u"Cust %1"_qs.arg(i), u"98%1"_qs.arg(i), u"Item %1"_qs.arg(i),
             u"Group %1"_qs.arg(i)});
    }
}

// Gives the last line that holds more than white space, which in an exported list is its totals
// line.
QString lastLine(const QString& text) {
    QStringList lines = text.split(u'\n', Qt::SkipEmptyParts);
    // Splitting at line feeds leaves a lone carriage return behind where a file ends its lines
    // with both characters. SkipEmptyParts does not drop such a line, so it is trimmed and removed
    // here.
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    // With no lines left the index is -1, for which value() returns an empty string instead of
    // asserting as at() would.
    return lines.value(lines.size() - 1);
}

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot whose name ends in _data
// supplies the rows for the slot of the same name without that ending, which then runs once per
// row and reads its columns with QFETCH by the same names and types.
class TestMainWindow : public QObject {
    Q_OBJECT

    test::MainWindowFixture m;

    // The caller owns the window. Held in a local variable, it is destroyed when the test function
    // returns, also after a failed check, and so before cleanup() ends the store it works on.
    std::unique_ptr<frmAccounts> openWindow(const StoreProfile& profile = test::sampleProfile()) {
        return m.openWindow(profile);
    }

    // Sends a mouse press and release to the button itself, so the selection goes through the
    // window's own handling of a click and not through a direct call.
    void click(frmAccounts& window, int entry) {
        QTest::mouseClick(window.cmdSideBar[entry], Qt::LeftButton);
    }

private slots:
    // Runs once before the first test, while init() and cleanup() run around each test and each
    // data row, so rows added to the store by one test do not reach the next.
    void initTestCase() { m.start(); }
    void init() { m.newStore(); }
    void cleanup() { m.endStore(); }

    void opens_onDashboardWithEntry0White() {
        auto window = openWindow();
        // Nothing has been clicked yet: opening the window loads the three dashboard lists by
        // itself, in this order.
        QCOMPARE(m.ran, (QStringList{u"GetLoadGrid0"_qs, u"GetLoadGrid01"_qs, u"GetLoadGrid02"_qs}));
        QCOMPARE(window->selectedEntry(), 0);
        QCOMPARE(window->cmdSideBar[0]->BackColor(), white);
        QCOMPARE(window->cmdSideBar[0]->ForeColor(), grey);
        QCOMPARE(window->cmdSideBar[0]->ForeColorHover(), grey);
        // There are thirteen entries, 0 to 12. Entry 0 is checked above with the selected colours,
        // so the loop starts at 1.
        for (int i = 1; i < 13; ++i) {
            QCOMPARE(window->cmdSideBar[i]->BackColor(), grey);
            QCOMPARE(window->cmdSideBar[i]->ForeColorHover(), white);
        }
        QVERIFY(window->panelOf(0)->isVisible());
        // A null panel is passed over here, so an entry without a panel does not fail the check
        // that the others are hidden.
        for (int i = 1; i < 13; ++i)
            if (QFrame* panel = window->panelOf(i))
                QVERIFY2(!panel->isVisible(), qPrintable(panel->objectName()));
        QCOMPARE(window->panelOf(0)->pos(), QPoint(window->Frame3->width(), twips(615) + twips(600)));
        QCOMPARE(window->windowTitle(), u"Orvane Admin Panel #100620"_qs);
    }

    void loadingSteps_fillLabelsBoxesDatesAndClock() {
        auto window = openWindow();
        // Both ends of the range start on the clock's day, so a new window covers a single day.
        QCOMPARE(window->dtpFromDate->date(), QDate(2026, 5, 14));
        QCOMPARE(window->dtpToDate->date(), QDate(2026, 5, 14));
        QCOMPARE(window->dtpFromDate->text(), u"14-05-2026"_qs);
        QCOMPARE(window->lblUserName->text(), u"Corner Grocer"_qs);
        // The label breaks its text with a carriage return, not a line feed, and the comparison is
        // exact.
        QCOMPARE(window->lblAPPCode->text(), u"APP Code\r105"_qs);
        QCOMPARE(window->lblFirmName->text(), u"Corner Grocer Ltd"_qs);
        // The firm's name is filled in although the label stays hidden, so text and visibility are
        // checked apart.
        QVERIFY(!window->lblFirmName->isVisible());
        QCOMPARE(part<QLineEdit>(*window, "txtOrderAmt")->text(), u"150"_qs);
        QCOMPARE(part<QLineEdit>(*window, "txtCharges")->text(), u"0"_qs);
        QCOMPARE(window->lblTime->text(), u"02:05 PM"_qs);
        // At 14:05:00 the clock's next turn is due with the next minute, just past 14:06:00.
        QCOMPARE(window->Timer1->interval(), 60050);
        QVERIFY(window->Timer1->isActive());
    }

    // The wait is the time left in the current minute plus 50 ms. At 14:05:30.250 there are 29750
    // ms left, which gives 29800; at 23:59:59.990 there are 10 left, which gives 60. The extra 50
    // ms puts the tick after the change of minute, so the label does not show the old minute for
    // another turn.
    void clockTick_dueJustPastTheNextMinute_data() {
        QTest::addColumn<QTime>("time");
        QTest::addColumn<int>("due");
        QTest::newRow("on the minute") << QTime(14, 5) << 60050;
        QTest::newRow("mid-minute") << QTime(14, 5, 30, 250) << 29800;
        QTest::newRow("just before the minute") << QTime(23, 59, 59, 990) << 60;
    }
    void clockTick_dueJustPastTheNextMinute() {
        QFETCH(QTime, time);
        QFETCH(int, due);
        QCOMPARE(Clock::msecsToNextMinute(QDateTime(QDate(2026, 5, 14), time)), due);
    }

    // The rows cover the edges of the twelve-hour form: hour 0 and hour 12 both show as 12, and
    // hours below ten get a leading zero.
    void clock_data() {
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QString>("shown");
        QTest::newRow("noon") << QTime(12, 0) << u"12:00 PM"_qs;
        QTest::newRow("midnight") << QTime(0, 0) << u"12:00 AM"_qs;
        QTest::newRow("afternoon") << QTime(14, 5) << u"02:05 PM"_qs;
        QTest::newRow("morning") << QTime(9, 30) << u"09:30 AM"_qs;
    }
    void clock() {
        QFETCH(QTime, time);
        QFETCH(QString, shown);
        auto window = openWindow();
        Clock::setForTests(QDateTime(QDate(2026, 5, 14), time));
        // The timer's handler is called directly, so the test need not wait up to a minute for the
        // real tick.
        window->Timer1_Timer();
        // The clock is put back before the comparison because a failing QCOMPARE returns from the
        // function at once, and the changed time would then outlive this test.
        Clock::setForTests(QDateTime(QDate(2026, 5, 14), QTime(14, 5)));
        QCOMPARE(window->lblTime->text(), shown);
    }

    void sideBarClick_showsItsPanel_data() {
        QTest::addColumn<int>("entry");
        QTest::addColumn<QStringList>("loaders");
        QTest::newRow("My Orders") << 1 << QStringList{u"GetLoadGrid1"_qs};
        QTest::newRow("Item Wise Sales") << 2 << QStringList{u"GetLoadGrid2"_qs};
        QTest::newRow("Group Wise Sales") << 3 << QStringList{u"GetLoadGrid3"_qs};
        QTest::newRow("Date Wise Sales") << 4 << QStringList{u"GetLoadGrid4"_qs};
        QTest::newRow("Manage Items") << 5 << QStringList{u"GetLoadAllItems"_qs};
        QTest::newRow("Manage Group") << 6 << QStringList{u"GetLoadAllItemGroup"_qs};
        // Entries 7, 8 and 12 have an empty list: selecting them shows their panel without running
        // a recorded loading step.
        QTest::newRow("Manage Offer Banner") << 7 << QStringList{};
        QTest::newRow("Feedbacks") << 8 << QStringList{};
        QTest::newRow("Store Performance") << 9 << QStringList{u"GetLoadPerformance"_qs};
        QTest::newRow("App Notifications") << 10 << QStringList{u"GetLoadGrid10"_qs};
        QTest::newRow("Top Customers") << 11 << QStringList{u"GetLoadGrid11"_qs};
        QTest::newRow("App Control Panel") << 12 << QStringList{};
        // Entry 0 is already selected when the window opens, so this row shows that clicking the
        // selected entry again loads its lists again.
        QTest::newRow("Dashboard") << 0
                                   << QStringList{u"GetLoadGrid0"_qs, u"GetLoadGrid01"_qs,
                                                  u"GetLoadGrid02"_qs};
    }
    void sideBarClick_showsItsPanel() {
        QFETCH(int, entry);
        QFETCH(QStringList, loaders);
        auto window = openWindow();
        // Opening the window has already recorded the three dashboard steps. Without clearing them
        // the comparison below would see those as well.
        m.ran.clear();
        click(*window, entry);
        QCOMPARE(m.ran, loaders);
        QCOMPARE(window->selectedEntry(), entry);
        QCOMPARE(window->cmdSideBar[entry]->BackColor(), white);
        QCOMPARE(window->cmdSideBar[entry]->ForeColor(), grey);
        QFrame* panel = window->panelOf(entry);
        QVERIFY(panel->isVisible());
        for (int i = 0; i < 13; ++i)
            if (QFrame* other = window->panelOf(i); other && other != panel)
                QVERIFY2(!other->isVisible(), qPrintable(other->objectName()));
        const int w = window->Frame3->width();
        const int h = window->Frame2->height() + window->fraCreateAccount->height();
        // The dashboard starts exactly at the corner where the side bar and the date bar end. The
        // other panels start 120 twips further left and 140 twips higher, so a strip of them lies
        // under the bars.
        QCOMPARE(panel->pos(), entry == 0 ? QPoint(w, h) : QPoint(w - twips(120), h - twips(140)));
        // Not every entry need have a grid: a null result skips the checks of size, contents and
        // stacking.
        if (LynxGrid* grid = window->gridOf(entry)) {
            // The notifications grid shares its panel with the message boxes beside it: it keeps its share
            // of the panel's width, the others fill the panel's width.
            if (entry == 10)
                QVERIFY(grid->width() >= twips(9600) * panel->width() / twips(Panel::widthTwips) - 1);
            else
                QCOMPARE(grid->width(), panel->width() - twips(1000));
            QCOMPARE(grid->height(), panel->height() - twips(1900));
            QCOMPARE(grid->ItemCount(), 0);
            // Qt paints siblings in the order of the parent's child list, so a panel that comes
            // before Frame3 in that list is drawn beneath it.
            QVERIFY(grid->ColumnCount() > 0);
            // Sent to the back: the side bar and the date bar cover its strips.
            QVERIFY(window->canvas()->children().indexOf(panel) <
                    window->canvas()->children().indexOf(window->Frame3));
        }
    }

    // Draws the buttons and counts pixels that stand out from the back, since correct colour
    // properties alone would not prove that the text can be read.
    void sideBarEntries_textStaysReadableInEveryState() {
        auto window = openWindow();
        click(*window, 3);
        // Entry 0 was selected at first and entry 3 is now; each is drawn hovered and not hovered.
        for (int entry : {0, 3, 5}) {
            // Together the three entries cover one that has lost the selection, the one that has
            // it, and one that was never selected.
            FlatButton* button = window->cmdSideBar[entry];
            for (bool hovered : {false, true}) {
                // The hover event is sent straight to the button, so the result does not depend on
                // where the real pointer is.
                QEvent hover(hovered ? QEvent::HoverEnter : QEvent::HoverLeave);
                QCoreApplication::sendEvent(button, &hover);
                const QImage image = button->grab().toImage();
                // The corner pixel is taken as the back colour. White against the grey used here
                // differs by 127 in brightness, well over the limit of 60, while text in the
                // colour of its back would count no pixels at all.
                const QRgb back = image.pixel(0, 0);
                int textPixels = 0;
                for (int y = 0; y < image.height(); ++y)
                    for (int x = 0; x < image.width(); ++x)
                        textPixels += qAbs(qGray(image.pixel(x, y)) - qGray(back)) > 60;
                QVERIFY2(textPixels > 20, qPrintable(QStringLiteral("entry %1 %2: %3 legible pixels")
                                                         .arg(entry)
                                                         .arg(hovered ? u"hovered" : u"not hovered")
                                                         .arg(textPixels)));
            }
        }
    }

    // Accepts the repair. The first click on the notifications meets the damaged page, the queued
    // answer agrees to the repair, and a second click in the same window must then read the
    // repaired file without another message.
    void damagedFile_isToldOnceAndRepairedOnRequest() {
        // Notifications of the clock's day, one page of them damaged.
        test::addLongNotifications(m.store->db(), 40, QDate(2026, 5, 14));
        // The store is reopened after the byte is changed on disk, so the window does not work on
        // the connection that wrote the notifications.
        test::flipByteInPage(m.store->path(), test::pageCount(m.store->path()) - 4);
        m.store->reopen();
        m.settings.dbPassword = test::testDbPassword();
        auto window = openWindow();
        // Drains whatever was recorded while the window opened, so the count of boxes below
        // belongs to the click alone.
        MessageBox::takeRecorded();

        // The answer has to be queued before the click, because the question comes up while the
        // click is still being handled.
        MessageBox::queueAnswer(true);
        click(*window, 10);
        const QList<MessageBox::Shown> boxes = MessageBox::takeRecorded();
        QCOMPARE(boxes.size(), 2);
        QVERIFY2(boxes[0].text.contains(u"is damaged"_qs) && boxes[0].text.contains(m.store->path()),
                 qPrintable(boxes[0].text));
        QVERIFY(!boxes[0].text.startsWith(u"Error"_qs));
        QVERIFY2(boxes[1].text.contains(u"Press Refresh"_qs), qPrintable(boxes[1].text));
        // The damaged file is kept beside the new one under a name ending in the clock's date and
        // time, here 14 May 2026 at 14:05:00.
        QVERIFY(QFile::exists(m.store->path() + u".damaged-20260514-140500"_qs));

        // The same window reads the new file: the notifications that could be read are listed.
        click(*window, 10);
        QVERIFY(MessageBox::takeRecorded().isEmpty());
        // One damaged page must cost at least one of the 40 notifications and may cost at most
        // four, so 36 to 39 are left.
        QVERIFY(part<LynxGrid>(*window, "Grid10")->ItemCount() >= 36 &&
                part<LynxGrid>(*window, "Grid10")->ItemCount() < 40);
    }

    // No answer is queued here, and the repair is not carried out. Two clicks on the damaged list
    // give two boxes in all: the first offers the repair, the second is a plain error and not a
    // second offer.
    void damagedFile_declined_isToldOnlyOnce() {
        test::addLongNotifications(m.store->db(), 40, QDate(2026, 5, 14));
        test::flipByteInPage(m.store->path(), test::pageCount(m.store->path()) - 4);
        m.store->reopen();
        auto window = openWindow();
        MessageBox::takeRecorded();

        click(*window, 10);
        click(*window, 10);
        const QList<MessageBox::Shown> boxes = MessageBox::takeRecorded();
        QCOMPARE(boxes.size(), 2);
        QVERIFY(boxes[0].text.contains(u"Repair the local copy"_qs));
        QVERIFY(boxes[1].text.startsWith(u"Error "_qs));
        // The folder holds the store's file and nothing else, so declining leaves no set-aside
        // copy behind.
        QCOMPARE(QDir(m.store->folder()).entryList(QDir::Files), QStringList{u"Ferrow12.mdb"_qs});
    }

    // For each entry, "ok" lists the steps run by the OK button and "refresh" those run by the
    // Refresh button. Refresh starts by fetching: items for entry 5, item groups for entry 6,
    // orders for the rest.
    void okAndRefresh_callWhatTheTablesSay_data() {
        QTest::addColumn<int>("entry");
        QTest::addColumn<QStringList>("ok");
        QTest::addColumn<QStringList>("refresh");
        const QStringList orders{u"GetQueryMyOrder"_qs, u"GetLoadGrid1"_qs};
        // A panel of sales figures loads again after the orders come down.
        const QStringList dashboard{u"GetLoadGrid0"_qs, u"GetLoadGrid01"_qs, u"GetLoadGrid02"_qs};
        QTest::newRow("0") << 0 << dashboard << orders + dashboard;
        // The fetch of orders already ends with GetLoadGrid1, this entry's own list, so nothing is
        // added for Refresh.
        QTest::newRow("1") << 1 << QStringList{u"GetLoadGrid1"_qs} << orders;
        QTest::newRow("2") << 2 << QStringList{u"GetLoadGrid2"_qs}
                           << orders + QStringList{u"GetLoadGrid2"_qs};
        QTest::newRow("3") << 3 << QStringList{u"GetLoadGrid3"_qs}
                           << orders + QStringList{u"GetLoadGrid3"_qs};
        QTest::newRow("4") << 4 << QStringList{u"GetLoadGrid4"_qs}
                           << orders + QStringList{u"GetLoadGrid4"_qs};
        QTest::newRow("5") << 5 << QStringList{u"GetLoadAllItems"_qs}
                           << QStringList{u"GetQueryItems"_qs, u"GetLoadAllItems"_qs};
        QTest::newRow("6") << 6 << QStringList{u"GetLoadAllItemGroup"_qs}
                           << QStringList{u"GetQueryItemGroup"_qs, u"GetLoadAllItemGroup"_qs};
        QTest::newRow("7") << 7 << QStringList{} << orders;
        QTest::newRow("8") << 8 << QStringList{} << orders;
        QTest::newRow("9") << 9 << QStringList{u"GetLoadPerformance"_qs}
                           << QStringList{u"GetQueryMyOrder"_qs, u"GetLoadGrid1"_qs,
                                          u"GetLoadPerformance"_qs};
        // Refresh on the notifications fetches the orders but does not run GetLoadGrid10 again; OK
        // does.
        QTest::newRow("10") << 10 << QStringList{u"GetLoadGrid10"_qs} << orders;
        QTest::newRow("11") << 11 << QStringList{u"GetLoadGrid11"_qs}
                            << orders + QStringList{u"GetLoadGrid11"_qs};
        QTest::newRow("12") << 12 << QStringList{} << orders;
    }
    void okAndRefresh_callWhatTheTablesSay() {
        QFETCH(int, entry);
        QFETCH(QStringList, ok);
        QFETCH(QStringList, refresh);
        auto window = openWindow();
        click(*window, entry);
        // Selecting the entry runs its loading step too, so the record is cleared after the click,
        // and again between the two buttons to keep their steps apart.
        m.ran.clear();
        QTest::mouseClick(window->cmdOK, Qt::LeftButton);
        QCOMPARE(m.ran, ok);
        m.ran.clear();
        QTest::mouseClick(window->cmdRefresh, Qt::LeftButton);
        QCOMPARE(m.ran, refresh);
    }

    void datePickers_enterEnterSpace_pressesOk() {
        auto window = openWindow();
        // hasFocus() is true only in the active window, so the test waits for activation before it
        // moves the focus.
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        click(*window, 3);
        window->dtpFromDate->setFocus();
        QTest::keyClick(window->dtpFromDate, Qt::Key_Return);
        QVERIFY(window->dtpToDate->hasFocus());
        m.ran.clear();
        QTest::keyClick(window->dtpToDate, Qt::Key_Return);
        QVERIFY(window->cmdOK->hasFocus());
        // Enter in the second date moves the focus to OK without pressing it. Nothing may load
        // until Space is pressed.
        QVERIFY(m.ran.isEmpty());
        QTest::keyClick(window->cmdOK, Qt::Key_Space);
        QCOMPARE(m.ran, QStringList{u"GetLoadGrid3"_qs});
    }

    void accessKey_selectsItsEntry() {
        auto window = openWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        m.ran.clear();
        // Access keys are shortcuts of the window and work while it is active, hence the wait
        // above.
        QTest::keyClick(window.get(), Qt::Key_T, Qt::AltModifier);
        QCOMPARE(window->selectedEntry(), 11);
        QCOMPARE(m.ran, QStringList{u"GetLoadGrid11"_qs});
    }

    // One letter per control: every side-bar entry, date-bar control and panel button has an access key
    // no other has, and Alt with it selects that entry.
    void accessKeys_areDistinctAndEachSelectsItsEntry() {
        auto window = openWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        QHash<QChar, QString> owners;
        // Returns the letter after the first ampersand in upper case, for example T for "&Top",
        // and a null character when there is no ampersand or nothing follows it.
        auto keyOf = [](const QString& text) {
            const qsizetype amp = text.indexOf(u'&');
            return amp >= 0 && amp + 1 < text.size() ? text.at(amp + 1).toUpper() : QChar();
        };
        QList<QString> texts;
        for (const FlatButton* entry : window->cmdSideBar)
            texts << entry->text();
        for (const auto* button : window->fraCreateAccount->findChildren<FlatButton*>())
            texts << button->text();
        // In Qt a label's access key works through its buddy, the control that gets the focus, so
        // labels without a buddy are left out.
        for (const auto* label : window->fraCreateAccount->findChildren<QLabel*>())
            if (label->buddy())
                texts << label->text();
        // A panel's own buttons show beside both bars, so they keep off the bars' letters too (a panel's
        // buttons of one action, such as its two Apply, may share theirs).
        QSet<QString> panelButtons;
        for (int entry = 0; entry < 13; ++entry)
            if (const Panel* panel = window->panelOf(entry))
                for (const auto* button : panel->findChildren<QAbstractButton*>())
                    if (button->text().contains(u'&'))
                        panelButtons.insert(button->text());
        QVERIFY(!panelButtons.isEmpty());
        texts << panelButtons.values();
        for (const QString& text : texts) {
            const QChar key = keyOf(text);
            QVERIFY2(!key.isNull(), qPrintable(text + u" has no access key"_qs));
            QVERIFY2(!owners.contains(key),
                     qPrintable(text + u" shares its key with "_qs + owners.value(key)));
            owners.insert(key, text);
        }
        // Goes from 12 down to 0 because entry 0 is selected when the window opens: starting there
        // would pass even if its key did nothing. In this order every press has to change the
        // selection.
        for (int entry = 12; entry >= 0; --entry) {
            const QChar key = keyOf(window->cmdSideBar[entry]->text());
            // Qt's key codes for A to Z follow the alphabet, so T, 19 places after A, becomes
            // Key_T. This relies on keyOf() giving upper case.
            QTest::keyClick(window.get(), Qt::Key(Qt::Key_A + (key.unicode() - u'A')), Qt::AltModifier);
            QCOMPARE(window->selectedEntry(), entry);
        }
    }

    void gridColumnLoad1_givesTheDesignedSettings() {
        auto window = openWindow();
        // The grids expected to have a totals line. The loop below compares in both directions, so
        // a new grid with totals must be added here, and one without must stay out.
        const QList<LynxGrid*> withTotals{
            part<LynxGrid>(*window, "Grid0"),  part<LynxGrid>(*window, "Grid01"),
            part<LynxGrid>(*window, "Grid02"), part<LynxGrid>(*window, "Grid2"),
            part<LynxGrid>(*window, "Grid3"),  part<LynxGrid>(*window, "Grid4"),
            part<LynxGrid>(*window, "Grid7"),  part<LynxGrid>(*window, "Grid10"),
            part<LynxGrid>(*window, "Grid11")};
        for (LynxGrid* grid : window->findChildren<LynxGrid*>()) {
            QVERIFY2(grid->TotalsLine() == withTotals.contains(grid), qPrintable(grid->objectName()));
            const bool dashboard = grid == part<LynxGrid>(*window, "Grid0") ||
                                   grid == part<LynxGrid>(*window, "Grid01") ||
                                   grid == part<LynxGrid>(*window, "Grid02");
            QVERIFY2(grid->RowNumbers() == !dashboard, qPrintable(grid->objectName()));
            QCOMPARE(grid->MinVerticalOffset(), grid == part<LynxGrid>(*window, "Grid8") ? 1 : 2);
            // Drawing must be switched on again once the columns are set up; a grid left with
            // Redraw off would fail here.
            QVERIFY(grid->Redraw());
        }
        QCOMPARE(part<LynxGrid>(*window, "Grid1")->GridLines(), int(LynxGrid::LinesHorizontal));
        QCOMPARE(part<LynxGrid>(*window, "Grid1")->ColumnCount(), 13);
        // With 13 columns the last index is 12, so the hidden column is the last one.
        QVERIFY(part<LynxGrid>(*window, "Grid1")->isColumnHidden(12));
        QCOMPARE(part<LynxGrid>(*window, "Grid5")->Column(7).caption, u"Active"_qs);
        QCOMPARE(part<LynxGrid>(*window, "Grid5")->Column(7).dataType, int(LynxGrid::TypeButton));
        QVERIFY(part<LynxGrid>(*window, "Grid5")->isColumnHidden(0));
        QCOMPARE(part<LynxGrid>(*window, "Grid11")->ColumnCount(), 7);
        QCOMPARE(part<LynxGrid>(*window, "Grid10")->Column(3).caption, u"Notification Message"_qs);
        QCOMPARE(part<LynxGrid>(*window, "Grid7")->TotalText(1),
                 QString()); // no number column: an empty totals line
        // On an empty list a number column still totals "0", unlike the blank text of Grid7 above.
        QCOMPARE(part<LynxGrid>(*window, "Grid2")->TotalText(1), u"0"_qs);
    }

    void everyView_totalIsTheExactSumRoundedOnce_data() {
        QTest::addColumn<int>("entry");
        QTest::addColumn<QByteArray>("grid");
        QTest::addColumn<int>("column");
        QTest::newRow("Dashboard customers") << 0 << QByteArray("Grid0") << 2;
        QTest::newRow("Dashboard items") << 0 << QByteArray("Grid01") << 2;
        QTest::newRow("Dashboard groups") << 0 << QByteArray("Grid02") << 2;
        QTest::newRow("Item Wise") << 2 << QByteArray("Grid2") << 2;
        QTest::newRow("Group Wise") << 3 << QByteArray("Grid3") << 2;
        QTest::newRow("Date Wise") << 4 << QByteArray("Grid4") << 3;
        QTest::newRow("Top Customers") << 11 << QByteArray("Grid11") << 4;
    }
    // Follows one range of orders through the grid, the copied text, the CSV file, the PDF file
    // and Store Performance. All must show 1.00, the sum 1.002 rounded once, and the copies and
    // files must not show 0.99, the sum of the rounded cells.
    void everyView_totalIsTheExactSumRoundedOnce() {
        QFETCH(int, entry);
        QFETCH(QByteArray, grid);
        QFETCH(int, column);
        addRoundingLines(m.store->db());
        auto window = openWindow();
        click(*window, entry);
        // The window opens on 14 May alone, which would give one row. The range is widened to the
        // three days of the order lines, and OK loads it.
        window->dtpFromDate->setDate(QDate(2026, 5, 14));
        window->dtpToDate->setDate(QDate(2026, 5, 16));
        QTest::mouseClick(window->cmdOK, Qt::LeftButton);
        auto* shown = part<LynxGrid>(*window, grid.constData());
        QCOMPARE(shown->ItemCount(), 3);
        QCOMPARE(shown->CellText(0, column), u"0.33"_qs);
        QCOMPARE(shown->TotalText(column), u"1.00"_qs);
        // The dashboard also shows the sales in a label of its own, which has to agree with the
        // total in the grid.
        if (entry == 0)
            QCOMPARE(part<QLabel>(*window, "lblSales")->text(), u"1.00"_qs);
        const QString copied = lastLine(gridexport::tsvText(*shown, gridexport::allRows(*shown)));
        QVERIFY2(copied.contains(u"1.00"_qs) && !copied.contains(u"0.99"_qs), qPrintable(copied));

        // The folder and the files in it are deleted when this object goes out of scope, also
        // after a failed check.
        QTemporaryDir folder;
        const QString csv = folder.filePath(u"list.csv"_qs);
        QVERIFY(shown->writeCsvFile(csv));
        QFile csvFile(csv);
        QVERIFY(csvFile.open(QIODevice::ReadOnly));
        const QString csvLast = lastLine(QString::fromUtf8(csvFile.readAll()));
        QVERIFY2(csvLast.contains(u"1.00"_qs) && !csvLast.contains(u"0.99"_qs), qPrintable(csvLast));

        const QString pdf = folder.filePath(u"list.pdf"_qs);
        QVERIFY(shown->writePdfFile(pdf));
        QProcess text;
        // Reading the PDF back needs the pdftotext program on the search path; "-" sends its text
        // to standard output. If the program cannot be started, waitForFinished() returns false
        // and the test fails here.
        text.start(u"pdftotext"_qs, {u"-layout"_qs, pdf, u"-"_qs});
        QVERIFY(text.waitForFinished(30000));
        const QString pdfText = QString::fromUtf8(text.readAllStandardOutput());
        QVERIFY2(pdfText.contains(u"1.00"_qs) && !pdfText.contains(u"0.99"_qs), qPrintable(pdfText));

        // Store Performance gives the same figure for the same range.
        click(*window, 9);
        // The date bar keeps its range when another entry is selected, so OK loads the same three
        // days for this panel.
        QTest::mouseClick(window->cmdOK, Qt::LeftButton);
        const auto* panel = window->findChild<StorePerformancePanel*>();
        QVERIFY(panel);
        QCOMPARE(panel->figureValue(StorePerformancePanel::TotalSales)->text(), u"1.00"_qs);
    }

    void dashboard_captionsAndTitlesSayWhatTheyShow() {
        auto window = openWindow();
        auto* customers = part<LynxGrid>(*window, "Grid0");
        QCOMPARE(customers->Column(0).caption, u"Customer"_qs);
        QCOMPARE(customers->Column(1).caption, u"Qty"_qs);
        QCOMPARE(customers->Column(2).caption, u"Sales"_qs);
        // Reads the labels anew at each call, because OK changes their texts. Hidden labels are
        // included.
        const auto titles = [&window] {
            QStringList shown;
            for (const QLabel* label : window->findChildren<QLabel*>())
                shown.append(label->text());
            return shown;
        };
        window->dtpFromDate->setDate(QDate(2026, 5, 14));
        window->dtpToDate->setDate(QDate(2026, 5, 14));
        QTest::mouseClick(window->cmdOK, Qt::LeftButton);
        QVERIFY(titles().contains(u"Top Customers of the Day"_qs));
        QVERIFY(titles().contains(u"Top Selling Items of the Day"_qs));
        // A range of one day is titled "of the Day", and 14 to 20 May "of the Range". The last
        // check makes sure the old title was replaced and not left beside the new one.
        window->dtpToDate->setDate(QDate(2026, 5, 20));
        QTest::mouseClick(window->cmdOK, Qt::LeftButton);
        QVERIFY(titles().contains(u"Top Customers of the Range"_qs));
        QVERIFY(titles().contains(u"Top Selling Items of the Range"_qs));
        QVERIFY(!titles().contains(u"Top Customers of the Day"_qs));
    }

    void windowTexts_areSpelledRight() {
        auto window = openWindow();
        QStringList shown;
        for (const QLabel* label : window->findChildren<QLabel*>())
            shown.append(label->text());
        for (const QAbstractButton* button : window->findChildren<QAbstractButton*>())
            shown.append(button->text());
        // The separator keeps the end of one text and the start of the next from forming a word
        // that neither contains.
        const QString all = shown.join(u'|');
        for (const char* wrong : {"Mesaage", "Minimun", "Sucess"})
            QVERIFY2(!all.contains(QLatin1String(wrong)), wrong);
        QVERIFY(shown.contains(u"Message"_qs));
        QVERIFY(shown.contains(u"Minimum Order Amount : "_qs));
    }

    // Copies, files and printouts of every list are headed with its title and the store's name, and every
    // list goes to Excel beside CSV.
    void everyGrid_hasATitleForItsExports() {
        auto window = openWindow();
        for (LynxGrid* grid : window->findChildren<LynxGrid*>()) {
            const LynxGridExportInfo info = grid->ExportInfo();
            QVERIFY2(!info.title.isEmpty(), qPrintable(grid->objectName()));
            QCOMPARE(info.storeName, u"Corner Grocer"_qs);
            // The test takes ownership of the menu and never shows it; its entries are read
            // directly.
            std::unique_ptr<QMenu> menu(grid->createContextMenu());
            QStringList texts;
            for (const QAction* action : menu->actions())
                texts.append(action->text().remove(u'&'));
            QVERIFY2(texts.indexOf(u"Export to Excel…"_qs) == texts.indexOf(u"Export to CSV…"_qs) + 1,
                     qPrintable(grid->objectName() + u": "_qs + texts.join(u", "_qs)));
        }
    }

    // My Orders in Excel: the mobile number and the order number stay texts, the date is a date and the
    // order's value (a text column of amounts) a number.
    void myOrders_inExcel_keepsMobileNumbersAsTexts() {
        m.store->db().execute(u"INSERT INTO Inventory (\"Date\", TransactionType, VchNo, FarmerName, "
                              u"ContactNo1, ItemName, Qty, "
                              "BasicAmount, SubType) VALUES ('2026-05-14', 'Order', 7001, 'Asha Rao', "
                              "'+919812345678', 'Tea', 2, "
                              "640.5, 'New')"_qs);
        auto window = openWindow();
        click(*window, 1);
        auto* grid = part<LynxGrid>(*window, "Grid1");
        QCOMPARE(grid->ItemCount(), 1);
        const QList<int> columns = gridexport::exportedColumns(*grid);
        const QList<gridexport::SheetCell> kinds = gridexport::sheetCells(*grid, columns);
        QMap<QString, gridexport::SheetCell> byCaption;
        // The two lists run in parallel: the kind at position k belongs to the exported column at
        // position k, whose number in the grid is columns.at(k). Looking up by caption keeps the
        // checks free of column numbers.
        for (qsizetype k = 0; k < columns.size(); ++k)
            byCaption.insert(grid->Column(columns.at(k)).caption, kinds.at(k));
        QCOMPARE(grid->CellText(0, 10), u"+919812345678"_qs);
        // As a number, "+919812345678" would lose its plus sign. The order number 7001 is made up
        // of digits too, yet it is an identifier and not an amount.
        QCOMPARE(byCaption.value(u"Mobile"_qs), gridexport::SheetCell::Text);
        QCOMPARE(byCaption.value(u"Order No."_qs), gridexport::SheetCell::Text);
        QCOMPARE(byCaption.value(u"Date"_qs), gridexport::SheetCell::Date);
        QCOMPARE(byCaption.value(u"Value"_qs), gridexport::SheetCell::Amount);
        QTemporaryDir folder;
        // Drained before writing, so a box found afterwards comes from the export, which has to
        // succeed without showing one.
        MessageBox::takeRecorded();
        QVERIFY(grid->writeXlsxFile(folder.filePath(u"My Orders.xlsx"_qs)));
        const auto shown = MessageBox::takeRecorded();
        QVERIFY2(shown.isEmpty(), qPrintable(shown.value(0).text));
    }
};

// QTEST_MAIN supplies main(), which sets up the application and runs the slots. As the class is
// declared in a .cpp file, its moc output has to be included here, after the class.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
