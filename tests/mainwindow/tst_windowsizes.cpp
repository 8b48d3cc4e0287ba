#include "../views/OrderLines.h"
#include "ChartLabels.h"
#include "SignedInWindow.h"
#include "StandInService.h"
#include "download/OrdersDownloadedAt.h"
#include "mainwindow/GridFill.h"
#include "mainwindow/PerformanceChart.h"
#include "mainwindow/PerformanceCharts.h"
#include "mainwindow/frmAccounts.h"
#include "mainwindow/panels/StorePerformancePanel.h"
#include "platform/widgets/DatePicker.h"
#include "platform/widgets/FlatButton.h"
#include "platform/widgets/LynxGrid.h"
#include "platform/widgets/MessageBox.h"

#include <QAbstractButton>
#include <QHeaderView>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using namespace orvane;
using namespace Qt::Literals::StringLiterals;

namespace {

QString withoutAccessKey(QString text) {
    text.replace(u"&&"_s, u"\x01"_s);
    text.remove(u'&');
    text.replace(u'\x01', u'&');
    return text;
}

// Lets the panel lay itself out: the charts fit their labels once their layout has settled.
void settle() {
    QTest::qWait(5);
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
}

// A widget is shown when it and every parent up to the window are visible, in view or a scroll away.
bool isShown(const QWidget* widget) {
    return widget->isVisibleTo(widget->window());
}

// The widths the texts of a shown widget need, against the width it has; `checked` counts the texts.
QStringList cutTexts(const QWidget& root, int& checked) {
    QStringList cut;
    checked = 0;
    for (const QLabel* label : root.findChildren<QLabel*>()) {
        if (!isShown(label) || label->wordWrap() || label->text().isEmpty() ||
            label->textFormat() == Qt::RichText)
            continue;
        const QFontMetrics metrics(label->font());
        const QRect room = label->contentsRect();
        for (const QString& line : label->text().split(QRegularExpression(u"[\r\n]"_s), Qt::SkipEmptyParts)) {
            const QString shown = label->buddy() ? withoutAccessKey(line) : line;
            ++checked;
            if (metrics.horizontalAdvance(shown) > room.width() + 1)
                cut << u"label %1 \"%2\": %3 of %4 px"_s.arg(label->objectName(), shown)
                           .arg(metrics.horizontalAdvance(shown))
                           .arg(room.width());
        }
    }
    for (const QAbstractButton* button : root.findChildren<QAbstractButton*>()) {
        if (!isShown(button) || button->text().isEmpty())
            continue;
        const QString shown = withoutAccessKey(button->text());
        ++checked;
        const int needs = QFontMetrics(button->font()).horizontalAdvance(shown.trimmed());
        if (needs > button->width())
            cut << u"button %1 \"%2\": %3 of %4 px"_s.arg(button->objectName(), shown)
                       .arg(needs)
                       .arg(button->width());
    }
    for (const LynxGrid* grid : root.findChildren<LynxGrid*>()) {
        if (!isShown(grid))
            continue;
        const QHeaderView* header = grid->horizontalHeader();
        const QFontMetrics metrics(header->font());
        for (int c = 0; c < grid->ColumnCount(); ++c) {
            if (header->isSectionHidden(c) || header->sectionSize(c) < 2)
                continue;
            const QString caption = grid->model()->headerData(c, Qt::Horizontal).toString();
            ++checked;
            const int needs = metrics.horizontalAdvance(caption) + 4;
            if (needs > header->sectionSize(c))
                cut << u"grid %1 caption \"%2\": %3 of %4 px"_s.arg(grid->objectName(), caption)
                           .arg(needs)
                           .arg(header->sectionSize(c));
        }
    }
    return cut;
}

// Shown widgets that stand outside the canvas, which the scroll area can reach whole.
QStringList unreachable(const frmAccounts& window) {
    QStringList out;
    const QRect canvas = window.canvas()->rect();
    for (const QWidget* widget : window.canvas()->findChildren<QWidget*>()) {
        if (!isShown(widget) || widget->parentWidget() != window.canvas())
            continue;
        const QRect at(widget->mapTo(window.canvas(), QPoint(0, 0)), widget->size());
        // The header starts left of the window by design, under the side bar.
        if (widget == window.Frame2)
            continue;
        if (!canvas.contains(at))
            out << u"%1 at %2,%3 %4x%5"_s.arg(widget->objectName())
                       .arg(at.x())
                       .arg(at.y())
                       .arg(at.width())
                       .arg(at.height());
    }
    return out;
}

// Shown controls of the window that stand (even in part) outside it, where a maximised window's screen ends.
QStringList outsideWindow(const frmAccounts& window) {
    QStringList out;
    for (const QWidget* widget : window.canvas()->findChildren<QWidget*>()) {
        // The header starts left of the window by design, under the side bar; its labels are looked at.
        if (!isShown(widget) || widget == window.Frame2)
            continue;
        const QRect at(widget->mapTo(&window, QPoint(0, 0)), widget->size());
        if (!window.rect().contains(at))
            out << u"%1 (%2) at %3,%4 %5x%6"_s
                       .arg(widget->objectName(), QString::fromLatin1(widget->metaObject()->className()))
                       .arg(at.x())
                       .arg(at.y())
                       .arg(at.width())
                       .arg(at.height());
    }
    return out;
}

// Shown controls of a panel that stand (even in part) outside it.
QStringList outsidePanel(const QWidget& panel) {
    QStringList out;
    for (const QWidget* widget : panel.findChildren<QWidget*>()) {
        if (!isShown(widget) || widget->isWindow())
            continue;
        const QRect at(widget->mapTo(&panel, QPoint(0, 0)), widget->size());
        if (!panel.rect().contains(at))
            out << u"%1 (%2) at %3,%4 %5x%6 in %7x%8"_s
                       .arg(widget->objectName(), QString::fromLatin1(widget->metaObject()->className()))
                       .arg(at.x())
                       .arg(at.y())
                       .arg(at.width())
                       .arg(at.height())
                       .arg(panel.width())
                       .arg(panel.height());
    }
    return out;
}

// Figure, date and totals cells whose text is wider than the cell leaves it (the cells' inner margins are 4
// pixels a side): the owner would read them cut. `checked` counts the cells looked at.
QStringList cutFigures(const LynxGrid& grid, int& checked) {
    QStringList cut;
    const QHeaderView* header = grid.horizontalHeader();
    const QFontMetrics cells(grid.font());
    const QFontMetrics totals(header->font());
    for (int c = 0; c < grid.ColumnCount(); ++c) {
        if (header->isSectionHidden(c) || header->sectionSize(c) < 2 || grid.isTextColumn(c) ||
            grid.Column(c).dataType == LynxGrid::TypeButton)
            continue;
        const int room = header->sectionSize(c) - 8;
        for (int r = 0; r < grid.ItemCount(); ++r) {
            const QString text = grid.CellText(r, c);
            ++checked;
            if (cells.horizontalAdvance(text) > room)
                cut << u"%1 row %2 column \"%3\": \"%4\" %5 of %6 px"_s.arg(grid.objectName())
                           .arg(r)
                           .arg(grid.Column(c).caption, text)
                           .arg(cells.horizontalAdvance(text))
                           .arg(room);
        }
        const QString total = grid.TotalsLine() ? grid.TotalText(c) : QString();
        ++checked;
        if (totals.horizontalAdvance(total) > room)
            cut << u"%1 total \"%2\": \"%3\" %4 of %5 px"_s
                       .arg(grid.objectName(), grid.Column(c).caption, total)
                       .arg(totals.horizontalAdvance(total))
                       .arg(room);
    }
    return cut;
}

// A month of a busy store: long names, amounts in the hundred thousands a line and millions a group.
QList<test::OrderLine> busyMonth() {
    QList<test::OrderLine> lines;
    const QStringList statuses{u"Delivered"_s, u"Pending"_s, u"Cancelled (not collected)"_s};
    for (int i = 0; i < 1500; ++i) {
        const int customer = i % 60;
        lines.append(test::OrderLine{.date = QDate(2026, 5, 14).addDays(-(i % 30)),
                                     .vchNo = 100000 + i / 3,
                                     .name = u"Customer with a long family name %1"_s.arg(customer),
                                     .item = u"Item of the house range %1"_s.arg(i % 25),
                                     .group = u"Household and kitchen %1"_s.arg(i % 12),
                                     .qty = 1234.5 + (i % 7),
                                     .amount = 98765.43 + 1000.5 * (i % 11),
                                     .mobile = u"98%1"_s.arg(10000000 + customer * 7919),
                                     .status = statuses.at(i % 3),
                                     .address = u"Flat %1, a road with a long name near the market"_s.arg(i),
                                     .city = u"Northtown"_s,
                                     .remarks = u"Leave at the door"_s});
    }
    return lines;
}

// The stores the window is looked at with: a month of large figures and long names (12 groups, a long
// status), and the stand-in's generated store of 40,000 order lines over sixty days.
enum class Store { BusyMonth, Large };

QString storeName(Store store) {
    return store == Store::BusyMonth ? u"a busy month"_s : u"the 40,000-line store"_s;
}

} // namespace

Q_DECLARE_METATYPE(Store)

class TestWindowSizes : public QObject {
    Q_OBJECT

    test::MainWindowFixture m;
    // The 40,000-line store as the panel's Refresh downloaded it from the stand-in, once for this program;
    // a test that uses it opens a copy of the file.
    std::unique_ptr<test::TestDatabase> m_large;

    // The test's file holds the store.
    void fill(Store store) {
        if (store == Store::Large) {
            m.store = std::make_unique<test::TestDatabase>(m_large->path());
            return;
        }
        test::addLines(m.store->db(), busyMonth());
        OrdersDownloadedAt::record(m.store->db(), QDateTime(QDate(2026, 5, 2), QTime(9, 41)));
    }

    // Signs in to a stand-in serving 40,000 order lines over the sixty days up to the tests' today, and
    // downloads them with My Orders' Refresh, over HTTPS as an owner does.
    void downloadLargeStore() {
        test::StandInService service(QString(),
                                     {u"--order-lines"_s, u"40000"_s, u"--today"_s, u"2026-05-14"_s});
        m.settings = service.settings();
        m.newStore();
        {
            auto window = m.openWindow();
            QTest::mouseClick(window->cmdSideBar[1], Qt::LeftButton);
            QTest::mouseClick(window->cmdRefresh, Qt::LeftButton);
            QTRY_COMPARE_WITH_TIMEOUT(window->lblDownloaded->text(), u"Orders downloaded 14-05-2026 14:05"_s,
                                      240000);
            const QList<MessageBox::Shown> shown = MessageBox::takeRecorded();
            QVERIFY2(shown.isEmpty(), qPrintable(shown.isEmpty() ? QString() : shown.first().text));
        }
        QCOMPARE(m.store->db().openRecordset(u"SELECT Count(*) FROM Inventory"_s).value(0).toInt(), 40000);
        m_large = std::move(m.store);
        m.settings = Settings();
    }

private slots:
    void initTestCase() {
        m.start();
        downloadLargeStore();
    }
    void init() { m.newStore(); }
    void cleanup() { m.endStore(); }

    void everyPanel_fitsAndIsReachable_data() {
        QTest::addColumn<QSize>("screen");
        for (const QSize size : {QSize(1280, 720), QSize(1366, 768), QSize(1600, 900), QSize(1920, 1080)})
            QTest::newRow(qPrintable(u"%1x%2"_s.arg(size.width()).arg(size.height()))) << size;
    }
    // At each screen size (in device pixels; the run's QT_SCALE_FACTOR makes the window's own pixels
    // fewer): every control lies where the scroll area reaches it, no text is cut, and the panel in view
    // fills the canvas, which is never smaller than the designed layout nor than the window.
    void everyPanel_fitsAndIsReachable() {
        QFETCH(QSize, screen);
        auto window = m.openWindow();
        const qreal scale = window->devicePixelRatioF();
        window->resize(QSize(int(screen.width() / scale), int(screen.height() / scale)));
        QTest::qWait(20);
        const QWidget* canvas = window->canvas();
        const QSize viewport = window->scrollArea()->viewport()->size();
        QCOMPARE(canvas->width(), std::max(viewport.width(), canvas->minimumWidth()));
        QCOMPARE(canvas->height(), std::max(viewport.height(), canvas->minimumHeight()));
        for (int entry = 0; entry < 13; ++entry) {
            QTest::mouseClick(window->cmdSideBar[entry], Qt::LeftButton);
            QTest::qWait(5);
            const Panel* panel = window->panelOf(entry);
            QVERIFY(panel);
            QCOMPARE(panel->geometry().right(), canvas->width() - 1);
            QCOMPARE(panel->geometry().bottom(), canvas->height() - 1);
            const QStringList outside = unreachable(*window);
            QVERIFY2(outside.isEmpty(), qPrintable(outside.join(u"; "_s)));
            int checked = 0;
            const QStringList cut = cutTexts(*window, checked);
            QVERIFY2(cut.isEmpty(), qPrintable(u"entry %1: "_s.arg(entry) + cut.join(u"; "_s)));
            // The side bar, the date bar and the header at least.
            QVERIFY2(checked > 20, qPrintable(QString::number(checked)));
        }
        // Below the designed size the window scrolls to its right and bottom edges.
        const bool narrow = viewport.width() < canvas->minimumWidth();
        QCOMPARE(window->scrollArea()->horizontalScrollBar()->maximum() > 0, narrow);
    }

    void maximisedWindow_showsEverythingWithoutScrollBar_data() {
        QTest::addColumn<Store>("store");
        QTest::addColumn<QSize>("area"); // the maximised window's, in device pixels
        QTest::addColumn<double>("scale");
        // Whether the window fits the area; below its least size (1920x1080 at scale 2 leaves it 960x510)
        // it scrolls to everything instead.
        QTest::addColumn<bool>("fits");
        for (const Store store : {Store::BusyMonth, Store::Large}) {
            const auto row = [store](const char* name) -> QTestData& {
                return QTest::newRow(qPrintable(storeName(store) + u", "_s + QString::fromLatin1(name)))
                       << store;
            };
            row("1280x720 with a desktop bar") << QSize(1280, 680) << 1.0 << true;
            row("1366x768 with a desktop bar") << QSize(1366, 713) << 1.0 << true;
            row("1366x768") << QSize(1366, 768) << 1.0 << true;
            row("1920x1080") << QSize(1920, 1080) << 1.0 << true;
            row("1920x1080 at 1.5 with a desktop bar") << QSize(1920, 1020) << 1.5 << true;
            row("1920x1080 at 2 with a desktop bar") << QSize(1920, 1020) << 2.0 << false;
        }
    }
    // On the screens owners have, a maximised window shows every panel whole without a scroll bar, over a
    // month of each store and a download's header line: nothing outside the window, every control inside
    // its panel, no text cut, every chart's labels shown without scrolling inside it. Where the screen is
    // smaller than the window's least size, the window scrolls and every control stays within reach.
    void maximisedWindow_showsEverythingWithoutScrollBar() {
        QFETCH(Store, store);
        QFETCH(QSize, area);
        QFETCH(double, scale);
        QFETCH(bool, fits);
        fill(store);
        auto window = m.openWindow();
        if (!qFuzzyCompare(window->devicePixelRatioF(), scale))
            QSKIP("a run at another scale factor");
        window->resize(QSize(int(area.width() / scale), int(area.height() / scale)));
        window->dtpFromDate->setDate(QDate(2026, 4, 15));
        QTest::qWait(20);
        for (int entry = 0; entry < 13; ++entry) {
            QTest::mouseClick(window->cmdSideBar[entry], Qt::LeftButton);
            settle();
            const QString where = u"entry %1: "_s.arg(entry);
            QVERIFY2((window->scrollArea()->horizontalScrollBar()->maximum() == 0) == fits,
                     qPrintable(where));
            QVERIFY2((window->scrollArea()->verticalScrollBar()->maximum() == 0) == fits, qPrintable(where));
            const QStringList outside = fits ? outsideWindow(*window) : unreachable(*window);
            QVERIFY2(outside.isEmpty(), qPrintable(where + outside.join(u"; "_s)));
            const QStringList loose = outsidePanel(*window->panelOf(entry));
            QVERIFY2(loose.isEmpty(), qPrintable(where + loose.join(u"; "_s)));
            int checked = 0;
            const QStringList cut = cutTexts(*window, checked);
            QVERIFY2(cut.isEmpty(), qPrintable(where + cut.join(u"; "_s)));
            // A chart shows every label whole and clear of the others, without scrolling; in a window
            // below its least size a chart of ten names may scroll down to them.
            for (const PerformanceChart* chart : window->panelOf(entry)->findChildren<PerformanceChart*>()) {
                if (!isShown(chart))
                    continue;
                const QString which = where + chart->chart()->title() + u": "_s;
                QVERIFY2(chart->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOn, qPrintable(which));
                QVERIFY2(!fits || chart->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOn,
                         qPrintable(which));
                const QStringList labels = test::chartLabelProblems(*chart, !fits);
                QVERIFY2(labels.isEmpty(), qPrintable(which + labels.join(u"; "_s)));
            }
        }
    }

    // On a large screen the Dashboard's three grids and Store Performance's charts share the width, leaving
    // no wider a strip empty than the designed margin, and the grids' columns fill the grids.
    void wideScreen_gridsAndChartsShareTheWidth() {
        auto window = m.openWindow();
        if (window->devicePixelRatioF() != 1)
            QSKIP("a screen of 1920x1080 pixels at scale 1");
        window->resize(1920, 1080);
        QTest::qWait(20);
        const Panel* dashboard = window->panelOf(0);
        int gridsWidth = 0;
        int rightmost = 0;
        for (const char* name : {"Grid0", "Grid01", "Grid02"}) {
            const LynxGrid* grid = dashboard->findChild<LynxGrid*>(QString::fromLatin1(name));
            gridsWidth += grid->width();
            rightmost = std::max(rightmost, grid->geometry().right());
            QVERIFY2(grid->horizontalHeader()->length() >= grid->viewport()->width() - 1, name);
        }
        QVERIFY2(gridsWidth > dashboard->width() * 4 / 5,
                 qPrintable(u"%1 of %2"_s.arg(gridsWidth).arg(dashboard->width())));
        QVERIFY2(dashboard->width() - rightmost < dashboard->width() / 15,
                 qPrintable(QString::number(rightmost)));
        QTest::mouseClick(window->cmdSideBar[9], Qt::LeftButton);
        QTest::qWait(5);
        const auto* performance = qobject_cast<const StorePerformancePanel*>(window->panelOf(9));
        QVERIFY(performance);
        const QRect charts = performance->charts()->geometry();
        const QRect status = performance->statusGrid()->geometry();
        QVERIFY2(charts.width() > performance->width() * 3 / 5, qPrintable(QString::number(charts.width())));
        QVERIFY2(performance->width() - status.right() < performance->width() / 15,
                 qPrintable(QString::number(status.right())));
    }

    void figuresAndTotals_wholeInEveryGrid_data() {
        QTest::addColumn<Store>("store");
        QTest::addColumn<QSize>("screen");
        for (const Store store : {Store::BusyMonth, Store::Large})
            for (const QSize size : {QSize(1280, 680), QSize(1366, 768), QSize(1920, 1080)})
                QTest::newRow(
                    qPrintable(u"%1, %2x%3"_s.arg(storeName(store)).arg(size.width()).arg(size.height())))
                    << store << size;
    }
    // At each screen size, over a month of each store: every figure, date and totals cell of every list
    // is whole (text columns give way, or the list scrolls sideways).
    void figuresAndTotals_wholeInEveryGrid() {
        QFETCH(Store, store);
        QFETCH(QSize, screen);
        fill(store);
        auto window = m.openWindow();
        const qreal scale = window->devicePixelRatioF();
        window->resize(QSize(int(screen.width() / scale), int(screen.height() / scale)));
        window->dtpFromDate->setDate(QDate(2026, 4, 15));
        QTest::qWait(20);
        int checked = 0;
        for (int entry = 0; entry < 13; ++entry) {
            QTest::mouseClick(window->cmdSideBar[entry], Qt::LeftButton);
            QTest::qWait(5);
            for (const LynxGrid* grid : window->panelOf(entry)->findChildren<LynxGrid*>()) {
                if (!isShown(grid))
                    continue;
                const QStringList cut = cutFigures(*grid, checked);
                QVERIFY2(cut.isEmpty(), qPrintable(u"entry %1: "_s.arg(entry) + cut.mid(0, 5).join(u"; "_s)));
            }
        }
        // The Dashboard's three lists, My Orders and the sales views at least.
        QVERIFY2(checked > 5000, qPrintable(QString::number(checked)));
    }

    // Larger than the least size, the grids and charts take the room.
    void largerWindow_growsGridsAndCharts() {
        auto window = m.openWindow();
        window->resize(window->canvas()->minimumSize());
        QTest::qWait(20);
        const QSize designedGrid = window->findChild<LynxGrid*>(u"Grid0"_s)->size();
        QTest::mouseClick(window->cmdSideBar[1], Qt::LeftButton);
        const QSize designedOrders = window->gridOf(1)->size();
        QTest::mouseClick(window->cmdSideBar[10], Qt::LeftButton);
        LynxGrid* notifications = window->gridOf(10);
        const QSize designedNotifications = notifications->size();
        const double designedMessage = notifications->Column(3).width;
        const double designedDelete = notifications->Column(4).width;
        window->resize(window->canvas()->minimumSize() + QSize(400, 300));
        QTest::qWait(20);
        // The sent notifications' list grows like the other lists; its message column takes the room.
        QVERIFY(notifications->width() > designedNotifications.width());
        QCOMPARE(notifications->height(), designedNotifications.height() + 300);
        QVERIFY(notifications->Column(3).width > designedMessage);
        QCOMPARE(notifications->Column(4).width, designedDelete);
        QTest::mouseClick(window->cmdSideBar[1], Qt::LeftButton);
        const QSize grownOrders = window->gridOf(1)->size();
        QCOMPARE(grownOrders, designedOrders + QSize(400, 300));
        QTest::mouseClick(window->cmdSideBar[0], Qt::LeftButton);
        const QSize grownGrid = window->findChild<LynxGrid*>(u"Grid0"_s)->size();
        QVERIFY(grownGrid.width() > designedGrid.width());
        QCOMPARE(grownGrid.height(), designedGrid.height() + 300);
    }

    // The row numbers' column is as wide as its largest number, at every scale.
    void rowNumbers_fitTheirLargestNumber() {
        auto window = m.openWindow();
        QTest::mouseClick(window->cmdSideBar[1], Qt::LeftButton);
        LynxGrid* grid = window->gridOf(1);
        QVERIFY(grid->RowNumbers());
        for (const int rows : {7, 123, 12345}) {
            GridFiller filler(*grid);
            for (int r = 0; r < rows; ++r)
                filler.add(QStringList{u"14-05-2026"_s, QString(), QString::number(r)});
            filler.finish();
            QCOMPARE(grid->ItemCount(), rows);
            const QHeaderView* numbers = grid->verticalHeader();
            const int needs = QFontMetrics(numbers->font()).horizontalAdvance(QString::number(rows)) + 4;
            QVERIFY2(numbers->width() >= needs,
                     qPrintable(u"%1 rows: %2 of %3 px"_s.arg(rows).arg(numbers->width()).arg(needs)));
        }
    }
};

QTEST_MAIN(TestWindowSizes)
#include "tst_windowsizes.moc"
