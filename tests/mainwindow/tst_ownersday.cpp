#include "SignedInWindow.h"
#include "StandInService.h"
#include "StoreRows.h"
#include "WindowParts.h"
#include "mainwindow/Colours.h"
#include "mainwindow/frmAccounts.h"
#include "platform/widgets/DatePicker.h"
#include "platform/widgets/FlatButton.h"
#include "platform/widgets/LynxGrid.h"
#include "platform/widgets/MessageBox.h"
#include "platform/widgets/SaveDialogs.h"
#include "store/RowWriter.h"
#include "views/NotSalesStatuses.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>
#include <cmath>

using namespace orvane;
using orvane::test::addGroup;
using orvane::test::part;
using orvane::test::StandInService;

namespace {

// Writes the row straight into the local table, without any download. A null `on1` makes an active
// item and 1 an inactive one, as the switch test shows. The fields are set between addNew and
// update, which ends the row.
void addItem(Database& db, double id, const QString& name, const QString& group, const QVariant& on1) {
    RowWriter writer(db, u"Batch"_qs);
    writer.addNew();
    writer.set(u"BatchID"_qs, id);
    writer.set(u"ItemName"_qs, name);
    writer.set(u"ItemGroupName"_qs, group);
    writer.set(u"ON1"_qs, on1);
    writer.update();
}

// Keeps only the texts, in the order the boxes came, so that a whole sequence can be compared at
// once.
QStringList texts(const QList<MessageBox::Shown>& shown) {
    QStringList out;
    for (const auto& box : shown)
        out.append(box.text);
    return out;
}

// The access key of a caption: the letter after a single '&', none for a caption without one.
QChar accessKey(const QString& caption) {
    // The loop stops one short of the end, so a lone '&' at the end gives no key. In "Salt &&
    // S&pice" the doubled mark is skipped as a pair and the result is 'P'.
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption.at(i) != u'&')
            continue;
        if (caption.at(i + 1) == u'&') {
            ++i;
            continue;
        }
        // Upper case makes "&a" and "&A" count as the same key, as they are on the keyboard.
        return caption.at(i + 1).toUpper();
    }
    return {};
}

// Relative luminance of an sRGB colour: each channel is made linear, then weighted by how bright
// the eye finds it. Black gives 0 and white gives 1.
double luminance(const QColor& c) {
    auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

// The lighter colour is always divided by the darker, so the order of the arguments does not
// matter. White on black gives 1.05 / 0.05 = 21; two equal colours give 1.
double contrast(const QColor& a, const QColor& b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace

class TestOwnersDay : public QObject {
    Q_OBJECT

    std::unique_ptr<StandInService> m_service;
    // Declared before the window, so that if the window still exists when the test object goes, it
    // is destroyed first.
    test::MainWindowFixture m_fixture;
    std::unique_ptr<frmAccounts> m_window;

    // Opens a panel and drops whatever boxes that raised, so a later takeRecorded holds only what
    // the test itself caused.
    void open(int entry) {
        QTest::mouseClick(m_window->cmdSideBar[entry], Qt::LeftButton);
        MessageBox::takeRecorded();
    }
    // Focus and Alt shortcuts work only in the active window, so tests that type into the main
    // window call this first.
    void activate() {
        QApplication::setActiveWindow(m_window.get());
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    }
    LynxGrid* grid(const char* name) const { return part<LynxGrid>(*m_window, name); }
    // The label is looked up inside its panel because panels share label names: lblListDownloaded
    // is in both fra5 and fra6.
    QString line(const char* panel, const char* name) const {
        return part<QLabel>(*part<QWidget>(*m_window, panel), name)->text();
    }

private slots:
    // Runs once. The service's settings must be in the fixture before init opens the first window
    // with them.
    void initTestCase() {
        m_fixture.start();
        m_service = std::make_unique<StandInService>();
        m_fixture.settings = m_service->settings();
    }
    // The service is reset and the store renewed before the window opens, so neither requests nor
    // rows carry over. The boxes raised while opening are dropped.
    void init() {
        m_service->reset();
        MessageBox::takeRecorded();
        m_fixture.newStore();
        m_window = m_fixture.openWindow();
        MessageBox::takeRecorded();
    }
    // The window goes first, because it works on the store that endStore takes away.
    void cleanup() {
        m_window.reset();
        m_fixture.endStore();
    }

    // Every access key of the window (side bar, date bar, every panel's buttons and labelled boxes) leads
    // to one control only.
    void accessKeys_eachLeadsToOneControl() {
        // Captions are gathered by key, so a clash can be reported with the names of all the
        // controls involved.
        QMap<QChar, QStringList> owners;
        for (const QAbstractButton* button : m_window->findChildren<QAbstractButton*>())
            if (const QChar key = accessKey(button->text()); !key.isNull())
                owners[key].append(button->text());
        // A label passes its access key on only if it has a buddy; without one, the mark leads
        // nowhere and is not counted.
        for (const QLabel* label : m_window->findChildren<QLabel*>())
            if (const QChar key = accessKey(label->text()); !key.isNull() && label->buddy())
                owners[key].append(label->text());
        // Without a minimum, the loop below would also pass on an empty map, for instance if no
        // captions were found.
        QVERIFY(owners.size() > 15);
        for (auto it = owners.cbegin(); it != owners.cend(); ++it)
            QVERIFY2(it.value().size() == 1, qPrintable(it.value().join(u" | "_qs)));
    }

    // With the keyboard: Alt and the letter reach the control, once.
    void accessKeys_reachTheirControl_data() {
        QTest::addColumn<int>("entry");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("expected"); // the box that takes the focus, or the amount sent
        QTest::newRow("Alt+Y: the minimum order amount's Apply")
            << 12 << int(Qt::Key_Y) << u"orderamt=150"_qs;
        QTest::newRow("Alt+H: the delivery charges' Apply") << 12 << int(Qt::Key_H) << u"charges=20"_qs;
        QTest::newRow("Alt+K: the notification's Title") << 10 << int(Qt::Key_K) << u"txtTitle"_qs;
    }
    void accessKeys_reachTheirControl() {
        QFETCH(int, entry);
        QFETCH(int, key);
        QFETCH(QString, expected);
        open(entry);
        activate();
        // The charges box needs an amount before Apply can send the expected 20. The 150 of the
        // other row is not typed here, so it must already stand in its box.
        if (entry == 12)
            part<QLineEdit>(*m_window, "txtCharges")->setText(u"20"_qs);
        // Focus starts on the side bar button, away from the target, so it is the shortcut that
        // has to reach the control.
        m_window->cmdSideBar[entry]->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), Qt::AltModifier);
        // An expected value starting with "txt" is the name of a box that takes the focus; others
        // are the end of the request's target.
        if (expected.startsWith(u"txt"_qs)) {
            QTRY_COMPARE(QApplication::focusWidget()->objectName(), expected);
            return;
        }
        // Exactly one request: a key that fired twice would send the amount twice.
        QTRY_COMPARE(m_service->requests().size(), 1);
        QVERIFY2(m_service->lastRequest().target.endsWith(expected.toLatin1()),
                 m_service->lastRequest().target.constData());
        QCOMPARE(texts(MessageBox::takeRecorded()), QStringList{u"Request Saved Successfully"_qs});
    }

    // Enter in the message box starts a new line: typing on keeps the whole sentence in the box and asks
    // nothing; Ctrl+Enter asks to send, and the dialog's Cancel sends nothing.
    void messageBox_enterStartsALine_ctrlEnterAsksToSend() {
        open(10);
        activate();
        auto* title = part<QLineEdit>(*m_window, "txtTitle");
        auto* body = part<QPlainTextEdit>(*m_window, "txtBody");
        title->setFocus();
        QTest::keyClicks(title, u"Big sale"_qs);
        // Enter in the title moves on to the message and sends nothing.
        QTest::keyClick(title, Qt::Key_Return);
        QTRY_VERIFY(body->hasFocus());
        QTest::keyClicks(body, u"All fruit"_qs);
        QTest::keyClick(body, Qt::Key_Return);
        QTest::keyClicks(body, u"half price today"_qs);
        QCOMPARE(body->toPlainText(), u"All fruit\nhalf price today"_qs);
        QVERIFY(body->hasFocus());
        QVERIFY(MessageBox::takeRecorded().isEmpty());

        // No answer is queued, so the question that Ctrl+Enter raises is cancelled.
        QTest::keyClick(body, Qt::Key_Return, Qt::ControlModifier);
        const auto shown = MessageBox::takeRecorded();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].title, u"Send Notification"_qs);
        // The question repeats the title and the whole message, line break included, so the owner
        // sees what would go out.
        QVERIFY(shown[0].text.endsWith(u"Big sale\nAll fruit\nhalf price today"_qs));
        QVERIFY(m_service->pushes().isEmpty());
        // Cancelling must leave the typed message in place.
        QCOMPARE(body->toPlainText(), u"All fruit\nhalf price today"_qs);
    }

    // Opened after sign-in, the lists show the local copy at once, with a line of when it was downloaded;
    // a Refresh elsewhere (the orders) leaves that line as it was, the list's own Refresh gives its time.
    void manageLists_showTheLocalCopyAndWhenDownloaded_data() {
        QTest::addColumn<int>("entry");
        QTest::addColumn<QString>("panel");
        QTest::addColumn<QString>("grid");
        QTest::addColumn<QString>("name");
        QTest::newRow("Manage Items") << 5 << u"fra5"_qs << u"Grid5"_qs << u"Items"_qs;
        QTest::newRow("Manage Group") << 6 << u"fra6"_qs << u"Grid6"_qs << u"Item groups"_qs;
    }
    void manageLists_showTheLocalCopyAndWhenDownloaded() {
        QFETCH(int, entry);
        QFETCH(QString, panel);
        QFETCH(QString, grid);
        QFETCH(QString, name);
        // Kept in a variable so that the bytes stay alive while the lookups below read them as a C
        // string.
        const QByteArray panelName = panel.toLatin1();
        auto* list = grid == u"Grid5" ? this->grid("Grid5") : this->grid("Grid6");
        open(entry);
        QCOMPARE(list->ItemCount(), 0);
        QCOMPARE(line(panelName, "lblListDownloaded"), name + u" never downloaded: press Refresh"_qs);

        // This Refresh belongs to the orders, so the list opened next must still say it was never
        // downloaded.
        open(0);
        QTest::mouseClick(m_window->cmdRefresh, Qt::LeftButton);
        MessageBox::takeRecorded();
        open(entry);
        QCOMPARE(line(panelName, "lblListDownloaded"), name + u" never downloaded: press Refresh"_qs);

        QTest::mouseClick(m_window->cmdRefresh, Qt::LeftButton);
        QVERIFY(MessageBox::takeRecorded().isEmpty());
        // The row count is kept, to be compared with what the new window reads from the local
        // copy.
        const int downloaded = list->ItemCount();
        QVERIFY(downloaded > 0);
        QCOMPARE(line(panelName, "lblListDownloaded"), name + u" downloaded 14-05-2026 14:05"_qs);

        // Opened again in a new window, from the local copy alone.
        m_window = m_fixture.openWindow();
        open(entry);
        // The old grid was destroyed with the old window, so the pointer must be looked up again
        // before it is used.
        list = this->grid(grid.toLatin1().constData());
        QCOMPARE(list->ItemCount(), downloaded);
        QCOMPARE(line(panelName, "lblListDownloaded"), name + u" downloaded 14-05-2026 14:05"_qs);
    }

    // Rows copied by an earlier version, without a download time, show at once and say so.
    void manageItems_copyWithoutATime_saysTheTimeIsNotKnown() {
        // Inserted directly, the item comes with no download time, which is how a copy of unknown
        // age looks.
        addItem(m_fixture.store->db(), 201, u"Almonds"_qs, u"Dry Fruits"_qs, QVariant());
        open(5);
        QCOMPARE(grid("Grid5")->ItemCount(), 1);
        QVERIFY(line("fra5", "lblListDownloaded").startsWith(u"Items downloaded at a time not recorded"_qs));
    }

    // The Delete buttons are drawn disabled, take no click or key, and their tip says why; the lists the
    // service never fills say so inside their empty grid.
    void deadEnds_explained_data() {
        // A deleteColumn of -1 stands for a list without a Delete column, such as Feedbacks.
        QTest::addColumn<int>("entry");
        QTest::addColumn<QString>("grid");
        QTest::addColumn<int>("deleteColumn");
        QTest::addColumn<QString>("emptyLine"); // empty: a list that fills
        QTest::newRow("Manage Items") << 5 << u"Grid5"_qs << 8 << QString();
        QTest::newRow("Manage Group") << 6 << u"Grid6"_qs << 4 << QString();
        QTest::newRow("Manage Offer Banner")
            << 7 << u"Grid7"_qs << 4 << u"The store service sends no offer banners to the panel"_qs;
        QTest::newRow("Feedbacks") << 8 << u"Grid8"_qs << -1
                                   << u"The store service sends no feedback to the panel"_qs;
        QTest::newRow("notification history") << 10 << u"Grid10"_qs << 4 << QString();
    }
    void deadEnds_explained() {
        QFETCH(int, entry);
        QFETCH(QString, grid);
        QFETCH(int, deleteColumn);
        QFETCH(QString, emptyLine);
        // One item and one group give Grid5 and Grid6 a row, so their Delete cells can be clicked.
        addItem(m_fixture.store->db(), 201, u"Almonds"_qs, u"Dry Fruits"_qs, QVariant());
        addGroup(m_fixture.store->db(), 17, u"Dry Fruits"_qs, QVariant());
        open(entry);
        LynxGrid* list = this->grid(grid.toLatin1().constData());
        // The caption and the reason belong to the column, so they can be checked even when the
        // list has no rows.
        if (deleteColumn >= 0) {
            QCOMPARE(list->Column(deleteColumn).caption, u"Delete"_qs);
            QVERIFY(list->disabledButtonReason(deleteColumn).contains(u"offers no deletion"_qs));
        }
        // A click needs a cell, so this part is skipped for an empty list.
        if (list->ItemCount() > 0 && deleteColumn >= 0) {
            const QRect cell = list->cellRect(0, deleteColumn);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
            // Space presses the current cell's button, so the keyboard must be refused just as the
            // mouse is.
            QTest::keyClick(list, Qt::Key_Space);
            QVERIFY(m_service->requests().isEmpty());
            QVERIFY(MessageBox::takeRecorded().isEmpty());
            // The tooltip event is sent by hand, which avoids waiting for the pointer to rest over
            // the cell.
            QHelpEvent tip(QEvent::ToolTip, cell.center(), list->viewport()->mapToGlobal(cell.center()));
            QApplication::sendEvent(list->viewport(), &tip);
            QVERIFY2(QToolTip::text().contains(u"offers no deletion"_qs), qPrintable(QToolTip::text()));
            // The tip is hidden again so that its text cannot be mistaken for the next row's.
            QToolTip::hideText();
        }
        // The label is named after its grid, such as Grid7Empty, and must exist exactly when the
        // data row expects a line.
        const auto* why = list->viewport()->findChild<QLabel*>(grid + u"Empty"_qs);
        QCOMPARE(why != nullptr, !emptyLine.isEmpty());
        if (why) {
            QVERIFY(why->isVisible());
            QVERIFY2(why->text().startsWith(emptyLine), qPrintable(why->text()));
            // The explanation has to fit inside the visible part of the grid; otherwise the owner
            // would read only a piece of it.
            QVERIFY(list->viewport()->rect().contains(why->geometry()));
        }
    }

    // The state cell says the state in words and colour, whole; a click (or Space) answers with the
    // item and its new state; a group asks first, naming how many items follow it.
    void switch_statesInWordsAndColour_groupAsksFirst() {
        Database& db = m_fixture.store->db();
        addItem(db, 201, u"Almonds"_qs, u"Dry Fruits"_qs, QVariant());
        // The group is written in lower case here on purpose: the count of 2 asked for later holds
        // only if items match their group whatever the case.
        addItem(db, 202, u"Cashews"_qs, u"dry fruits"_qs, 1);
        addGroup(db, 17, u"Dry Fruits"_qs, QVariant());
        open(5);
        LynxGrid* items = grid("Grid5");
        QCOMPARE(items->CellText(0, 7), u"Active"_qs);
        QCOMPARE(items->CellText(1, 7), u"Inactive"_qs);
        QCOMPARE(items->buttonTextColor(u"Active"_qs), colours::activeGreen());
        QCOMPARE(items->buttonTextColor(u"Inactive"_qs), colours::warningRed());
        const QFontMetrics metrics(items->font());
        // "Inactive" is the longer of the two words, so a cell that holds it with 10 pixels to
        // spare holds both.
        QVERIFY2(metrics.horizontalAdvance(u"Inactive"_qs) + 10 <= items->cellRect(1, 7).width(),
                 qPrintable(QString::number(items->cellRect(1, 7).width())));

        activate();
        items->setFocus();
        // Space acts on the current cell, so the state cell of row 0 is made current first.
        items->setCurrentIndex(items->model()->index(0, 7));
        QTest::keyClick(items, Qt::Key_Space);
        QCOMPARE(m_service->requests().size(), 1);
        QCOMPARE(texts(MessageBox::takeRecorded()),
                 QStringList{
                     u"The item \"Almonds\" is now Inactive: the app no longer shows it to customers."_qs});
        QCOMPARE(items->CellText(0, 7), u"Inactive"_qs);

        open(6);
        LynxGrid* groups = grid("Grid6");
        const QPoint cell = groups->cellRect(0, 3).center();
        QTest::mouseClick(groups->viewport(), Qt::LeftButton, {}, cell); // no answer queued: Cancel
        // The count is still the one from the item above: a cancelled question sends nothing.
        QCOMPARE(m_service->requests().size(), 1);
        // Almonds was switched off just before and Cashews began inactive, yet the question says 2
        // items: the count ignores their state.
        QCOMPARE(
            texts(MessageBox::takeRecorded()),
            QStringList{u"Switch the group \"Dry Fruits\" off? The app stops showing its 2 items to every "
                        "customer."_qs});
        QCOMPARE(groups->CellText(0, 3), u"Active"_qs);
        // The answer must be queued before the click, because the question is raised and answered
        // while the click is handled.
        MessageBox::queueAnswer(true);
        QTest::mouseClick(groups->viewport(), Qt::LeftButton, {}, cell);
        QCOMPARE(m_service->requests().size(), 2);
        const auto shown = texts(MessageBox::takeRecorded());
        // Two boxes this time, the question and then the result; the state cell changes only on
        // this second try.
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown[1],
                 u"The group \"Dry Fruits\" is now Inactive: the app no longer shows it to customers."_qs);
        QCOMPARE(groups->CellText(0, 3), u"Inactive"_qs);
    }

    // A send that had to widen the date range says so on the panel itself, where the list is.
    void push_rangeWidened_saidOnThePanel_data() {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QString>("said");
        QTest::newRow("range before today")
            << QDate(2026, 5, 1)
            << u"The date range now takes in today, 14-05-2026, so the list shows it."_qs;
        // A range that already holds today is not moved, so the line stays empty.
        QTest::newRow("range with today") << QDate(2026, 5, 14) << QString();
    }
    void push_rangeWidened_saidOnThePanel() {
        QFETCH(QDate, from);
        QFETCH(QString, said);
        open(10);
        // Both ends are set to the same day, so the first row's range ends before today and has to
        // be widened.
        m_window->dtpFromDate->setDate(from);
        m_window->dtpToDate->setDate(from);
        part<QLineEdit>(*m_window, "txtTitle")->setText(u"Sale"_qs);
        part<QPlainTextEdit>(*m_window, "txtBody")->setPlainText(u"Half price"_qs);
        MessageBox::queueAnswer(true);
        QTest::mouseClick(part<FlatButton>(*m_window, "cmdSend"), Qt::LeftButton);
        QCOMPARE(m_service->pushes().size(), 1);
        MessageBox::takeRecorded();
        QCOMPARE(line("fra10", "lblRangeMoved"), said);
        // The message just sent must be in the list in both cases, whether or not the range was
        // moved.
        QCOMPARE(grid("Grid10")->ItemCount(), 1);
    }

    // The statuses left out of the sales read clearly: their own dark ground under white, at least the
    // contrast ratio of 4.5 that body text needs.
    void notCounted_readable() {
        // The statuses are saved first, because showNotCounted has to find them in the store.
        NotSalesStatuses::save(m_fixture.store->db(), {u"Cancelled"_qs});
        m_window->showNotCounted();
        QVERIFY(m_window->lblNotCounted->isVisible());
        QLabel* label = m_window->lblNotCounted;
        // A label paints its palette's Window colour only when it fills its own background;
        // without that, the ratio below would be measured against a colour not on screen.
        QVERIFY(label->autoFillBackground());
        const double ratio =
            contrast(label->palette().color(QPalette::WindowText), label->palette().color(QPalette::Window));
        // Under white text, 4.5 means the ground's luminance may be at most 1.05 / 4.5 - 0.05,
        // about 0.183.
        QVERIFY2(ratio >= 4.5, qPrintable(QString::number(ratio)));
        QVERIFY(label->font().bold());
    }

    // My Orders and Top Customers say which range they use, in a line under their list that the panel
    // shows whole.
    void rangeLines_sayWhatRangeIsUsed_data() {
        QTest::addColumn<int>("entry");
        QTest::addColumn<QString>("panel");
        QTest::addColumn<QString>("said");
        QTest::newRow("My Orders") << 1 << u"fra1"_qs << u"whatever the date range"_qs;
        QTest::newRow("Top Customers")
            << 11 << u"fra11"_qs << u"Last Visit is the customer's latest order"_qs;
    }
    void rangeLines_sayWhatRangeIsUsed() {
        QFETCH(int, entry);
        QFETCH(QString, panel);
        QFETCH(QString, said);
        open(entry);
        auto* shown = part<QWidget>(*m_window, panel.toLatin1().constData());
        auto* label = part<QLabel>(*shown, "lblRangeUsed");
        QVERIFY(label->isVisible());
        QVERIFY2(label->text().contains(said), qPrintable(label->text()));
        // The label's geometry is in its parent's coordinates, so this comparison relies on the
        // label sitting directly in the panel.
        QVERIFY(shown->rect().contains(label->geometry()));
        // The text must fit on one line at the label's width; a label that is inside the panel
        // could still cut its text.
        QVERIFY(label->fontMetrics().horizontalAdvance(label->text()) <= label->width());
    }

    // The header's download line follows the orders download of My Orders' own Refresh and of the
    // download at sign-in.
    void headerLine_followsEveryOrdersDownload_data() {
        QTest::addColumn<bool>("atSignIn");
        QTest::newRow("My Orders' Refresh") << false;
        QTest::newRow("download at sign-in") << true;
    }
    void headerLine_followsEveryOrdersDownload() {
        QFETCH(bool, atSignIn);
        // Starting from "never downloaded" proves that the time seen at the end comes from this
        // download.
        QCOMPARE(m_window->lblDownloaded->text(), u"Orders never downloaded: press Refresh"_qs);
        if (atSignIn) {
            m_window->downloadAtSignIn();
        } else {
            open(1);
            QTest::mouseClick(m_window->cmdRefresh, Qt::LeftButton);
        }
        // The wait covers both ways, since a download may still be running when the call that
        // started it returns.
        QTRY_COMPARE(m_window->lblDownloaded->text(), u"Orders downloaded 14-05-2026 14:05"_qs);
        QVERIFY(MessageBox::takeRecorded().isEmpty());
    }

    // Ctrl+C copies the row picked and no totals line under it; Copy all comes with the totals.
    void copy_selectedRowOnly_totalsWithCopyAll() {
        LynxGrid list;
        list.setTotalsLine(true);
        list.AddColumn(u"Name"_qs, 1500);
        list.AddColumn(u"Qty"_qs, 800, LynxGrid::AlignRight, LynxGrid::TypeNumber);
        // Drawing is held back while rows are added and switched on again before the list is
        // shown.
        list.setRedraw(false);
        for (const auto& [name, qty] : {std::pair{u"Asha"_qs, u"2"_qs}, {u"Ravi"_qs, u"3"_qs}}) {
            const int row = list.AddItem(name);
            list.setCellText(row, 1, qty);
        }
        list.setRedraw(true);
        list.resize(400, 200);
        list.show();
        // The cell positions used for the click are read only once the list is on screen.
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.cellRect(1, 0).center());
        QTest::keyClick(&list, Qt::Key_C, Qt::ControlModifier);
        // The caption row comes first, then the picked row, with tabs between cells and a line end
        // after each row.
        QCOMPARE(QApplication::clipboard()->text(), u"Name\tQty\nRavi\t3\n"_qs);
        list.copyAll();
        // The last line is the totals: nothing under Name and 2 + 3 = 5 under Qty.
        QCOMPARE(QApplication::clipboard()->text(), u"Name\tQty\nAsha\t2\nRavi\t3\n\t5\n"_qs);
    }

    // A save ends by naming the file, with Open Folder beside OK; a cancelled one says nothing.
    void save_endsNamingTheFile_data() {
        QTest::addColumn<QString>("fileName"); // empty: the save dialog cancelled
        QTest::newRow("CSV") << u"orders.csv"_qs;
        QTest::newRow("Excel") << u"orders.xlsx"_qs;
        QTest::newRow("cancelled") << QString();
    }
    void save_endsNamingTheFile() {
        QFETCH(QString, fileName);
        LynxGrid list;
        list.AddColumn(u"Name"_qs, 1500);
        list.AddItem(u"Asha"_qs);
        QTemporaryDir folder;
        const QString path = fileName.isEmpty() ? QString() : folder.filePath(fileName);
        // The answer for the save dialog is set before the export asks for it; an empty path
        // stands for Cancel.
        SaveDialogs::setAnswersForTests({path});
        // The cancelled row has no file name and so takes the CSV branch.
        if (fileName.endsWith(u".xlsx"_qs))
            list.exportXlsx();
        else
            list.exportCsv();
        const QStringList shown = texts(MessageBox::takeRecorded());
        if (fileName.isEmpty()) {
            QVERIFY(shown.isEmpty());
            return;
        }
        // The file must really exist, so that the message is not the only sign of a save.
        QVERIFY(QFile::exists(path));
        // The message shows the path with the platform's own separators, so the expected text is
        // converted in the same way.
        QCOMPARE(shown, QStringList{u"The list was saved as \"%1\"."_qs.arg(QDir::toNativeSeparators(path))});
    }
};

// This macro provides main, which runs the test slots with init and cleanup around each of them
// and around each data row.
QTEST_MAIN(TestOwnersDay)
#include "tst_ownersday.moc"
