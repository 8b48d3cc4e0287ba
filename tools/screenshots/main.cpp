// Saves pictures of the login window and of the main window on each panel, with a few sample rows,
// for the README and for checking the layout by eye. Usage: orvane-screenshots OUTPUT_FOLDER
#include "login/frmLogin.h"
#include "mainwindow/GridFill.h"
#include "mainwindow/frmAccounts.h"
#include "manage/ListDownloadedAt.h"
#include "platform/base/Clock.h"
#include "platform/db/Database.h"
#include "platform/widgets/DatePicker.h"
#include "platform/widgets/DatePresetBox.h"
#include "platform/widgets/LynxGrid.h"
#include "platform/widgets/LynxGridFindBar.h"
#include "startup/Settings.h"
#include "store/RowWriter.h"
#include "store/Schema.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTemporaryDir>
#include <cstdio>

using namespace orvane;

namespace {

// Rows for one panel, by the entry number that main also passes to GetButtonColour and gridOf.
// Each inner list is one grid row in column order, already formatted as text. A number with no
// case gives an empty list, and main then fills nothing in.
QList<QStringList> sampleRows(int entry) {
    switch (entry) {
    case 1:
        return {{u"14-05-2026"_qs, u""_qs, u"1042"_qs, u"Asha Rao"_qs, u"12 Lake Road"_qs, u"Pune"_qs,
                 u"Ring bell"_qs, u"3"_qs, u"5"_qs, u"640.00"_qs, u"9820012345"_qs, u"Pending"_qs},
                {u"14-05-2026"_qs, u""_qs, u"1041"_qs, u"Vikram N"_qs, u"4 Hill St"_qs, u"Pune"_qs, u""_qs,
                 u"1"_qs, u"2"_qs, u"180.50"_qs, u"9820098765"_qs, u"Delivered"_qs}};
    case 2:
        return {{u"Basmati Rice 5kg"_qs, u"2"_qs, u"900.00"_qs},
                {u"Sunflower Oil 1L"_qs, u"1.5"_qs, u"255.00"_qs}};
    case 3:
        return {{u"Grains"_qs, u"2"_qs, u"900.00"_qs}, {u"Oils"_qs, u"1.5"_qs, u"255.00"_qs}};
    case 4:
        return {{u"13-05-2026"_qs, u"4"_qs, u"9"_qs, u"1250.00"_qs},
                {u"14-05-2026"_qs, u"2"_qs, u"7"_qs, u"820.50"_qs}};
    case 5:
        return {{u"17"_qs, u"Basmati Rice 5kg"_qs, u"B-17"_qs, u"Grains"_qs, u"450.00"_qs, u"499.00"_qs,
                 u"Yes"_qs, u"Active"_qs, u"Delete"_qs}};
    case 6:
        return {{u"3"_qs, u"Grains"_qs, u"Yes"_qs, u"Active"_qs, u"Delete"_qs},
                {u"4"_qs, u"Oils"_qs, u"No"_qs, u"Inactive"_qs, u"Delete"_qs}};
    case 10:
        return {{u"0"_qs, u"14-05-2026"_qs, u"Weekend sale"_qs, u"10% off on all grains"_qs, u"Delete"_qs}};
    case 11:
        return {
            {u"Asha Rao"_qs, u"9820012345"_qs, u"4"_qs, u"11"_qs, u"2140.00"_qs, u"14-05-2026"_qs, u"0"_qs}};
    default:
        return {};
    }
}

// A part of the window by the name the window gives it.
template <typename T> T* part(const QWidget& window, const char* name) {
    // findChild searches all levels below the window and matches both the object name and T.
    // qFatal ends the program on a miss, so the result is never null and callers dereference it
    // without a check.
    T* found = window.findChild<T*>(QString::fromLatin1(name));
    if (!found)
        qFatal("the window has no part named %s", name);
    return found;
}

// Order lines for the Store Performance panel: 01-05-2026 .. 14-05-2026 and the fourteen days before.
void addSampleOrders(Database& db) {
    const QStringList groups{u"Grains"_qs,     u"Oils"_qs,   u"Dairy"_qs,     u"Snacks"_qs,
                             u"Drinks"_qs,     u"Spices"_qs, u"Bakery"_qs,    u"Fruit"_qs,
                             u"Vegetables"_qs, u"Frozen"_qs, u"Household"_qs, u"Baby care"_qs};
    const QStringList items{u"Basmati Rice 5kg"_qs, u"Sunflower Oil 1L"_qs, u"Paneer 200g"_qs,
                            u"Masala Chips"_qs,     u"Mango Juice 1L"_qs,   u"Turmeric 100g"_qs,
                            u"Brown Bread"_qs,      u"Bananas 1 dozen"_qs,  u"Onions 1kg"_qs,
                            u"Green Peas 500g"_qs,  u"Dish Soap"_qs,        u"Baby Wipes"_qs};
    RowWriter lines(db, QStringLiteral("Inventory"));
    int bill = 900;
    for (int d = 0; d < 28; ++d) {
        const QDate day = QDate(2026, 4, 17).addDays(d);
        // The middle term adds 0 to 4 orders and the last one lifts the later half: d = 1 gives 2
        // + 2 + 0 = 4 orders, d = 14 (01-05-2026) gives 2 + 3 + 2 = 7. The earlier fourteen days
        // get 55 orders in all and the later ones 85, so a comparison of the two shows a rise.
        const int orders = 2 + (d * 7) % 5 + (d >= 14 ? 2 : 0);
        for (int o = 0; o < orders; ++o, ++bill) {
            for (int l = 0; l < 1 + (o + d) % 3; ++l) {
                // k picks both the item and its group, so the two lists must keep the same order
                // and their twelve entries. l shifts k by 0, 7 or 2 places (modulo 12), which
                // keeps one bill from listing a product twice.
                const int k = (bill * 5 + l * 7) % 12;
                const double qty = 1 + (bill + l) % 3;
                lines.addNew();
                lines.set(QStringLiteral("Date"), day);
                lines.set(QStringLiteral("TransactionType"), QStringLiteral("Order"));
                lines.set(QStringLiteral("VchNo"), bill);
                lines.set(QStringLiteral("ItemName"), items.at(k));
                lines.set(QStringLiteral("ItemGroupName"), groups.at(k));
                lines.set(QStringLiteral("Qty"), qty);
                // Bill 901 has two lines: l = 0 gives k = 5, quantity 2 and 2 * 96.75 = 193.50; l
                // = 1 gives k = 0, quantity 3 and 3 * 35.50 = 106.50.
                lines.set(QStringLiteral("BasicAmount"), qty * (35.5 + 12.25 * k));
                lines.update();
            }
        }
    }
}

void save(QWidget& widget, const QString& path) {
    // Layout and repaint work may still be queued, so it is run first; otherwise the picture could
    // show an older state. A failed write is reported and the run goes on with the next picture.
    QApplication::processEvents();
    if (!widget.grab().save(path))
        std::fprintf(stderr, "could not write %s\n", qPrintable(path));
}

// The window with a pop-up (a menu, a drop-down list) drawn over it where it shows on the screen.
void saveWithPopup(QWidget& window, QWidget& popup, const QString& path) {
    QApplication::processEvents();
    // grab draws the window and its child widgets, but a pop-up is a top-level window of its own
    // and would be absent, so it is grabbed apart and painted on.
    QPixmap picture = window.grab();
    QPainter painter(&picture);
    // The pop-up's corner is turned into screen coordinates and then into the window's. What
    // reaches past the window's edge is cut off, as the picture has the window's size.
    painter.drawPixmap(window.mapFromGlobal(popup.mapToGlobal(QPoint(0, 0))), popup.grab());
    painter.end();
    if (!picture.save(path))
        std::fprintf(stderr, "could not write %s\n", qPrintable(path));
}

QList<QStringList> manyOrders() {
    const QStringList names{u"Asha Rao"_qs, u"Vikram N"_qs, u"Zoë Müller"_qs, u"Priya Shah"_qs,
                            u"Rahul Mehta"_qs};
    const QStringList cities{u"Pune"_qs, u"Mumbai"_qs, u"Nashik"_qs};
    QList<QStringList> rows;
    // Four rows share a day, so the dates go from 14-05 down to 09-05. Row i = 5 is 13-05-2026,
    // number 1037, Asha Rao, 9 Lake Road, Nashik, 305.50, Delivered. Every third row from the
    // first is in Pune, eight of the 24, which the find bar picture searches for.
    for (int i = 0; i < 24; ++i)
        rows.append({u"%1-05-2026"_qs.arg(14 - i / 4, 2, 10, QLatin1Char('0')), QString(),
                     QString::number(1042 - i), names[i % 5], u"%1 Lake Road"_qs.arg(4 + i), cities[i % 3],
                     QString(), QString::number(1 + i % 4), QString::number(2 + i % 5),
                     u"%1.50"_qs.arg(120 + 37 * i), QString::number(9820012345LL + i),
                     i % 3 ? u"Delivered"_qs : u"Pending"_qs});
    return rows;
}

} // namespace

// Fills a temporary database, shows the real windows on it and saves them one after another. It
// doesn't start the event loop; the processEvents calls run what is queued, so each picture shows
// the state set up just before it.
int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orvane Admin Panel"));
    if (argc < 2) {
        std::fprintf(stderr, "usage: orvane-screenshots OUTPUT_FOLDER\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);
    // Fixed before any window is made, so that code reading Clock sees the newest day of the
    // sample rows and the pictures don't depend on the day of the run.
    Clock::setForTests(QDateTime(QDate(2026, 5, 14), QTime(14, 5)));

    // Deletes its folder, with the database file, when main returns. Being declared before db and
    // the windows, it is destroyed after them.
    QTemporaryDir folder;
    auto db = Database::open(folder.filePath(QStringLiteral("Ferrow12.mdb")), QStringLiteral("sample-only"),
                             Database::OpenMode::CreateNew);
    createSchema(*db);
    RowWriter login(*db, QStringLiteral("Login"));
    login.addNew();
    login.set(QStringLiteral("LoginTime"), QDateTime(QDate(2026, 5, 13), QTime(9, 41)));
    login.update();
    // The item and group lists say when they were downloaded.
    for (const SwitchTarget list : {SwitchTarget::Item, SwitchTarget::ItemGroup})
        ListDownloadedAt::record(*db, list, QDateTime(QDate(2026, 5, 14), QTime(9, 30)));
    Settings settings;
    settings.serviceHost = QStringLiteral("127.0.0.1");

    frmLogin loginWindow(*db, settings);
    loginWindow.show();
    loginWindow.txtAPPID->setText(QStringLiteral("corner-grocer"));
    loginWindow.txtPassword->setText(QStringLiteral("secret"));
    save(loginWindow, out + QStringLiteral("/login.png"));
    loginWindow.hide();

    StoreProfile profile;
    profile.userId = profile.companyId = 105;
    profile.appName = QStringLiteral("Corner Grocer");
    profile.companyName = QStringLiteral("Corner Grocer Pvt Ltd");
    profile.minimumOrder = QStringLiteral("150.00");
    profile.deliveryCharges = QStringLiteral("30");
    frmAccounts window(*db, settings, profile);
    // The window lives on the stack, so Qt must not delete it when it is closed.
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
    window.show();
    fillGrid(*part<LynxGrid>(window, "Grid0"),
             {{u"9820012345"_qs, u"2"_qs, u"820.50"_qs}, {u"9820098765"_qs, u"1"_qs, u"180.50"_qs}});
    fillGrid(*part<LynxGrid>(window, "Grid01"), {{u"Basmati Rice 5kg"_qs, u"2"_qs, u"900.00"_qs}});
    fillGrid(*part<LynxGrid>(window, "Grid02"), {{u"Grains"_qs, u"2"_qs, u"900.00"_qs}});
    // The totals agree with the rows put in Grid0: 820.50 + 180.50 = 1001.00 and 2 + 1 = 3 bills.
    part<QLabel>(window, "lblSales")->setText(QStringLiteral("1001.00"));
    part<QLabel>(window, "lblStock")->setText(QStringLiteral("3"));
    part<QLabel>(window, "lblBills")->setText(QStringLiteral("3"));
    save(window, out + QStringLiteral("/main-00-dashboard.png"));

    // Indexed by entry number. The dashboard is already saved, but keeps place 0 so that the
    // others line up with their numbers.
    const QStringList names{u"dashboard"_qs,        u"my-orders"_qs,       u"item-wise-sales"_qs,
                            u"group-wise-sales"_qs, u"date-wise-sales"_qs, u"manage-items"_qs,
                            u"manage-group"_qs,     u"offer-banner"_qs,    u"feedbacks"_qs,
                            u"performance"_qs,      u"notifications"_qs,   u"top-customers"_qs,
                            u"control-panel"_qs};
    for (int entry = 1; entry < 13; ++entry) {
        // The orders go in only now, so the panels of entries 1 to 8 are pictured without them.
        // The from-date is moved before the panel is opened, to the first day of the later half.
        if (entry == 9) {
            addSampleOrders(*db);
            window.dtpFromDate->setDate(QDate(2026, 5, 1));
        }
        // The sample rows are filled in after this pair of calls, so nothing the calls put in the
        // grid can replace them.
        window.GetButtonColour(entry);
        window.GetButtonValue();
        if (LynxGrid* grid = window.gridOf(entry); grid && !sampleRows(entry).isEmpty())
            fillGrid(*grid, sampleRows(entry));
        if (entry == 10) {
            part<QLineEdit>(window, "txtTitle")->setText(QStringLiteral("Weekend sale"));
            part<QPlainTextEdit>(window, "txtBody")->setPlainText(QStringLiteral("10% off on all grains"));
        }
        save(window,
             out + QStringLiteral("/main-%1-%2.png").arg(entry, 2, 10, QLatin1Char('0')).arg(names[entry]));
        if (entry == 9)
            window.dtpFromDate->setDate(QDate(2026, 5, 14));
    }

    // Every grid's context menu, on My Orders.
    window.GetButtonColour(1);
    window.GetButtonValue();
    fillGrid(*part<LynxGrid>(window, "Grid1"), manyOrders());
    part<LynxGrid>(window, "Grid1")->setFocus();
    part<LynxGrid>(window, "Grid1")->selectRow(3);
    QMenu* menu = part<LynxGrid>(window, "Grid1")->createContextMenu();
    // popup returns at once, whereas exec would wait until the menu is closed. The cell's centre
    // is in viewport coordinates and popup wants screen coordinates, hence the mapping.
    menu->popup(part<LynxGrid>(window, "Grid1")
                    ->viewport()
                    ->mapToGlobal(part<LynxGrid>(window, "Grid1")->cellRect(3, 4).center()));
    saveWithPopup(window, *menu, out + QStringLiteral("/grid-context-menu.png"));
    menu->close();
    delete menu;

    // The find bar narrowing My Orders, with the totals of the rows found.
    part<LynxGrid>(window, "Grid1")->openFindBar();
    part<LynxGrid>(window, "Grid1")->findBar()->textBox()->setText(QStringLiteral("pune"));
    save(window, out + QStringLiteral("/grid-find-bar.png"));
    part<LynxGrid>(window, "Grid1")->findBar()->close();

    // The date bar's ready-made ranges, on Date Wise Sales.
    window.GetButtonColour(4);
    window.GetButtonValue();
    fillGrid(*part<LynxGrid>(window, "Grid4"), sampleRows(4));
    window.cboRange->showPopup();
    QApplication::processEvents();
    // The list view sits inside a pop-up window of its own; window() gives that outer window, so
    // its frame is in the picture too.
    saveWithPopup(window, *window.cboRange->view()->window(),
                  out + QStringLiteral("/date-range-presets.png"));
    window.cboRange->hidePopup();
    return 0;
}
