/*
 * Checks how a date range is chosen and applied, first as plain arithmetic and then through the
 * accounts window. The table in presets_data() feeds datePresetRange() with days at the edges of
 * weeks, months and years, with no window involved. The other tests open a window from the shared
 * fixture, act on the range box, the pickers or the buttons, and read back the picker dates, the
 * names in m.ran and the recorded message boxes. These last two pile up as a test goes on, so a
 * test empties them just before the act it measures. The clock has to be set before the window or
 * a preset uses it.
 */
#include "SignedInWindow.h"
#include "TestDatabase.h"
#include "mainwindow/frmAccounts.h"
#include "platform/base/Clock.h"
#include "platform/base/DatePresets.h"
#include "platform/widgets/DatePicker.h"
#include "platform/widgets/DatePresetBox.h"
#include "platform/widgets/FlatButton.h"
#include "platform/widgets/LynxGrid.h"
#include "platform/widgets/MessageBox.h"
#include "startup/Settings.h"

#include <QAbstractButton>
#include <QFrame>
#include <QLabel>
#include <QRegularExpression>
#include <QTest>

using namespace orvane;

namespace {

// The access key letters of a window's labels and buttons, in lower case.
QStringList accessKeys(const QWidget& window) {
    QStringList keys;
    // Captures the character right after an ampersand, so "&Name" gives "n" once lowered.
    const QRegularExpression key(u"&([^&])"_qs);
    const auto collect = [&](const QString& text) {
        for (const auto& match : key.globalMatch(text))
            keys.append(match.captured(1).toLower());
    };
    // Qt makes an ampersand in a label an access key only when the label has a buddy to pass the
    // focus to, so labels without one are left out.
    for (const QLabel* label : window.findChildren<QLabel*>())
        if (label->buddy())
            collect(label->text());
    for (const QAbstractButton* button : window.findChildren<QAbstractButton*>())
        collect(button->text());
    return keys;
}

} // namespace

// QtTest runs the private slots as tests, with init() and cleanup() around each data row; a slot
// ending in _data only fills the table for the test of the same name.
class TestDateRange : public QObject {
    Q_OBJECT

    test::MainWindowFixture m;

    std::unique_ptr<frmAccounts> openWindow() { return m.openWindow(); }

private slots:
    void initTestCase() { m.start(); }
    void init() {
        // A new store for each test and data row, so that nothing one of them changes reaches the
        // next.
        m.newStore();
        // Tests here move the clock: each starts from the fixture's day again.
        Clock::setForTests(QDateTime(QDate(2026, 5, 14), QTime(14, 5)));
    }
    void cleanup() { m.endStore(); }

    void presets_data() {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<int>("preset");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        // The values must be streamed in the order and with the types of the columns above. The
        // preset goes in as an int to match its column, and presets() casts it back.
        const auto row = [](const char* name, QDate today, DatePreset preset, QDate from, QDate to) {
            QTest::newRow(name) << today << int(preset) << from << to;
        };
        // The days sit on edges: the first and last day of a week that starts on Monday, the first
        // day of a year, and a 31st that follows a shorter month.
        const QDate monday(2026, 5, 11), sunday(2026, 5, 17), newYear(2027, 1, 1), march31(2027, 3, 31);
        using P = DatePreset;
        row("Monday: today", monday, P::Today, monday, monday);
        row("Monday: yesterday is Sunday", monday, P::Yesterday, QDate(2026, 5, 10), QDate(2026, 5, 10));
        row("Monday: this week is one day", monday, P::ThisWeek, monday, monday);
        // Today counts as one of the seven: 5 May to 11 May, both included.
        row("Monday: last 7 days", monday, P::Last7Days, QDate(2026, 5, 5), monday);
        row("Monday: this month", monday, P::ThisMonth, QDate(2026, 5, 1), monday);
        row("Monday: last month", monday, P::LastMonth, QDate(2026, 4, 1), QDate(2026, 4, 30));
        // Both ends count: 19 days from 12 to 30 April and 11 in May make 30.
        row("Monday: last 30 days", monday, P::Last30Days, QDate(2026, 4, 12), monday);
        row("Sunday: this week from Monday", sunday, P::ThisWeek, monday, sunday);
        row("Sunday: yesterday", sunday, P::Yesterday, QDate(2026, 5, 16), QDate(2026, 5, 16));
        row("1 January: yesterday is last year", newYear, P::Yesterday, QDate(2026, 12, 31),
            QDate(2026, 12, 31));
        // 1 January 2027 is a Friday, so its week began on Monday, 28 December 2026.
        row("1 January: this week began last year", newYear, P::ThisWeek, QDate(2026, 12, 28), newYear);
        row("1 January: this month", newYear, P::ThisMonth, newYear, newYear);
        row("1 January: last month is December", newYear, P::LastMonth, QDate(2026, 12, 1),
            QDate(2026, 12, 31));
        row("1 January: this year", newYear, P::ThisYear, newYear, newYear);
        row("1 January: last year", newYear, P::LastYear, QDate(2026, 1, 1), QDate(2026, 12, 31));
        row("1 January: last 30 days", newYear, P::Last30Days, QDate(2026, 12, 3), newYear);
        // February has no 31st, so stepping back one month from today's date is not enough: the
        // range must end on the 28th, the last day of February 2027.
        row("31 March: last month is February", march31, P::LastMonth, QDate(2027, 2, 1), QDate(2027, 2, 28));
        row("31 March: this month", march31, P::ThisMonth, QDate(2027, 3, 1), march31);
        row("31 March: last 30 days", march31, P::Last30Days, QDate(2027, 3, 2), march31);
        row("31 March: this year", march31, P::ThisYear, QDate(2027, 1, 1), march31);
    }
    void presets() {
        QFETCH(QDate, today);
        QFETCH(int, preset);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QCOMPARE(datePresetRange(DatePreset(preset), today), (DateRange{from, to}));
    }

    void choosingAPreset_setsThePickersAndReloadsThePanel() {
        // With 31 March as today, Yesterday is 30 March and last month is a February of 28 days,
        // none of which the fixture's own day would give.
        Clock::setForTests(QDateTime(QDate(2027, 3, 31), QTime(9, 0)));
        auto window = openWindow();
        QCOMPARE(window->cboRange->currentText(), u"Today"_qs);
        QTest::mouseClick(window->cmdSideBar[4], Qt::LeftButton);
        // Opening the panel may have added names of its own; emptied here, the list shows only
        // what the range box causes.
        m.ran.clear();
        window->cboRange->setFocus();
        QTest::keyClick(window->cboRange, Qt::Key_Up); // from Today there is nothing above
        QVERIFY(m.ran.isEmpty());
        QTest::keyClick(window->cboRange, Qt::Key_Down); // Yesterday
        QCOMPARE(window->dtpFromDate->date(), QDate(2027, 3, 30));
        QCOMPARE(window->dtpToDate->date(), QDate(2027, 3, 30));
        // One name exactly: the preset moves both pickers, yet the panel must load once, not once
        // for each picker.
        QCOMPARE(m.ran, QStringList{u"GetLoadGrid4"_qs});
        QCOMPARE(window->cboRange->currentText(), u"Yesterday"_qs);

        m.ran.clear();
        window->cboRange->choose(DatePreset::LastMonth);
        QCOMPARE(window->dtpFromDate->date(), QDate(2027, 2, 1));
        QCOMPARE(window->dtpToDate->date(), QDate(2027, 2, 28));
        QCOMPARE(m.ran, QStringList{u"GetLoadGrid4"_qs});
        // The export details must follow the range just loaded, along with the panel's title and
        // the store's name.
        QCOMPARE(window->findChild<LynxGrid*>(u"Grid4"_qs)->ExportInfo().from, QDate(2027, 2, 1));
        QCOMPARE(window->findChild<LynxGrid*>(u"Grid4"_qs)->ExportInfo().title, u"Date Wise Sales"_qs);
        QCOMPARE(window->findChild<LynxGrid*>(u"Grid4"_qs)->ExportInfo().storeName, u"Corner Grocer"_qs);
        // Grid1 is not bound to the dates, so choosing a range must leave its export details
        // without one.
        QVERIFY(!window->findChild<LynxGrid*>(u"Grid1"_qs)->ExportInfo().hasRange());
    }

    // A From date after the To date would show every view empty: the dates are swapped, the owner is told,
    // and the panel lists the range in order; the next OK says nothing more.
    void fromAfterTo_isSwappedAndTold_data() {
        QTest::addColumn<bool>("bySideBar");
        QTest::newRow("OK") << false;
        QTest::newRow("side bar") << true;
    }
    void fromAfterTo_isSwappedAndTold() {
        QFETCH(bool, bySideBar);
        auto window = openWindow();
        QTest::mouseClick(window->cmdSideBar[4], Qt::LeftButton);
        window->dtpFromDate->setDate(QDate(2026, 5, 20));
        window->dtpToDate->setDate(QDate(2026, 5, 10));
        // Drops boxes recorded so far, so that the count of one below is the swap's message alone.
        MessageBox::takeRecorded();
        m.ran.clear();
        // The two buttons are passed as plain widgets, since the conditional needs one common
        // type. The side bar click is on the entry already open, which must check the dates just
        // as OK does.
        QTest::mouseClick(bySideBar ? static_cast<QWidget*>(window->cmdSideBar[4]) : window->cmdOK,
                          Qt::LeftButton);
        const QList<MessageBox::Shown> shown = MessageBox::takeRecorded();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].text,
                 u"The From date (20-05-2026) was after the To date (10-05-2026), so the two were "
                 "swapped: the range now runs from 10-05-2026 to 20-05-2026."_qs);
        QCOMPARE(shown[0].icon, MessageBox::Icon::Information);
        QCOMPARE(window->dtpFromDate->date(), QDate(2026, 5, 10));
        QCOMPARE(window->dtpToDate->date(), QDate(2026, 5, 20));
        QCOMPARE(m.ran, QStringList{u"GetLoadGrid4"_qs});
        QCOMPARE(window->findChild<LynxGrid*>(u"Grid4"_qs)->ExportInfo().from, QDate(2026, 5, 10));
        // The pickers now hold the swapped dates, 10 to 20 May, so a second OK finds them in order
        // and has nothing to tell.
        QTest::mouseClick(window->cmdOK, Qt::LeftButton);
        QVERIFY(MessageBox::takeRecorded().isEmpty());
    }

    void pickerChangedByHand_showsCustom() {
        auto window = openWindow();
        window->cboRange->choose(DatePreset::ThisMonth);
        m.ran.clear();
        window->dtpFromDate->setFocus();
        // One key press changes the From date, so the range no longer comes from the preset. The
        // box must then show Custom and hold no preset, and nothing is loaded by the change alone.
        QTest::keyClick(window->dtpFromDate, Qt::Key_Up);
        QCOMPARE(window->cboRange->currentText(), u"Custom"_qs);
        QVERIFY(!window->cboRange->shownPreset());
        QVERIFY(m.ran.isEmpty());
    }

    void rangeBox_hasItsOwnAccessKeyAndFitsTheDateBar() {
        auto window = openWindow();
        // Focus and access keys work only in an active window, so without this wait the Alt+N
        // below could be lost.
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        const QStringList keys = accessKeys(*window);
        // Exactly one: if a second control claimed the same letter, Qt would treat the key as
        // ambiguous and Alt+N would not reliably lead to the range box.
        QCOMPARE(keys.count(u"n"_qs), 1);
        QCOMPARE(window->lblRange->buddy(), window->cboRange);
        QTest::keyClick(window.get(), Qt::Key_N, Qt::AltModifier);
        QVERIFY(window->cboRange->hasFocus());

        QCOMPARE(window->cboRange->parentWidget(), window->fraCreateAccount);
        // A widget's geometry() is given in its parent's coordinates, as is this rect(), so the
        // two compare directly for children of the frame; hence the check of the parent above.
        const QRect bar = window->fraCreateAccount->rect();
        const QList<QWidget*> existing{window->Label9, window->dtpFromDate, window->Label6, window->dtpToDate,
                                       window->cmdOK,  window->cmdRefresh,  window->lblTime};
        for (QWidget* added :
             {static_cast<QWidget*>(window->lblRange), static_cast<QWidget*>(window->cboRange)}) {
            QVERIFY(bar.contains(added->geometry()));
            for (QWidget* other : existing)
                QVERIFY2(!added->geometry().intersects(other->geometry()), qPrintable(other->objectName()));
        }
    }
};

QTEST_MAIN(TestDateRange)
#include "tst_daterange.moc"
