#include "GridFill.h"
#include "StorePerformancePanel.h"
#include "download/DownloadErrors.h"
#include "download/ItemGroupsDownload.h"
#include "download/ItemsDownload.h"
#include "download/OrdersDownload.h"
#include "frmAccounts.h"
#include "platform/base/Clock.h"
#include "platform/net/HttpClient.h"
#include "platform/widgets/DatePicker.h"
#include "platform/widgets/LynxGrid.h"
#include "platform/widgets/MessageBox.h"
#include "views/DashboardView.h"
#include "views/DateWiseSalesView.h"
#include "views/GroupWiseSalesView.h"
#include "views/ItemWiseSalesView.h"
#include "views/MyOrdersView.h"
#include "views/TopCustomersView.h"
#include "web/ServiceAddress.h"

#include <QCoreApplication>
#include <QLabel>
#include <new>

namespace orvane {

namespace {

// A failure that is no AppError (memory exhausted) still reaches the user as an error box.
AppError asAppError(const std::exception& error) {
    if (dynamic_cast<const std::bad_alloc*>(&error))
        return AppError(7, QStringLiteral("Out of memory"));
    return AppError(5, QString::fromLocal8Bit(error.what()));
}

// Runs one view loader; a failure shows the error box of the sales views (no icon, the program's title).
template <typename Load> void loadView(QWidget* window, Load&& load) {
    try {
        load();
    } catch (const AppError& error) {
        MessageBox::showError(window, error, QCoreApplication::applicationName(), MessageBox::Icon::None);
    } catch (const std::exception& error) {
        MessageBox::showError(window, asAppError(error), QCoreApplication::applicationName(),
                              MessageBox::Icon::None);
    }
}

// Runs one download; a failure shows the downloads' error box (information icon, empty title). A refusal
// by status is told as it is, since no error of ours lies behind it.
template <typename Download> void runDownload(QWidget* window, Download&& download) {
    try {
        download();
    } catch (const ServiceStatusError& error) {
        MessageBox::show(window, error.description(), QString(), MessageBox::Icon::Information);
    } catch (const AppError& error) {
        MessageBox::showError(window, error, QString(), MessageBox::Icon::Information);
    } catch (const std::exception& error) {
        MessageBox::showError(window, asAppError(error), QString(), MessageBox::Icon::Information);
    }
}

} // namespace

void frmAccounts::GetLoadGrid0() {
    loadView(this, [this] {
        const GridRows rows = DashboardView(m_db).topCustomers(dtpFromDate->date(), dtpToDate->date());
        fillGrid(*Grid0, rows);
        lblSales->setText(DashboardView::salesText(rows));
    });
}

void frmAccounts::GetLoadGrid01() {
    loadView(this, [this] {
        const GridRows rows = DashboardView(m_db).topItems(dtpFromDate->date(), dtpToDate->date());
        fillGrid(*Grid01, rows);
        lblStock->setText(DashboardView::stockText(rows));
    });
}

void frmAccounts::GetLoadGrid02() {
    loadView(this, [this] {
        DashboardView view(m_db);
        fillGrid(*Grid02, view.groupSales(dtpFromDate->date(), dtpToDate->date()));
        lblBills->setText(QStringLiteral("0"));
        lblBills->setText(view.billsText(dtpFromDate->date(), dtpToDate->date()));
    });
}

void frmAccounts::GetLoadGrid1() {
    // Row by row into the grid: a store of years has hundreds of thousands of orders, too many to hold
    // twice as texts. A failure part way leaves the rows added so far.
    loadView(this, [this] {
        GridFiller filler(*Grid1);
        MyOrdersView(m_db).forEachRow([&filler](const QStringList& row) { filler.add(row); });
        filler.finish();
    });
}

void frmAccounts::GetLoadGrid2() {
    loadView(this, [this] {
        fillGrid(*Grid2, ItemWiseSalesView(m_db).rows(dtpFromDate->date(), dtpToDate->date()));
    });
}

void frmAccounts::GetLoadGrid3() {
    loadView(this, [this] {
        fillGrid(*Grid3, GroupWiseSalesView(m_db).rows(dtpFromDate->date(), dtpToDate->date()));
    });
}

void frmAccounts::GetLoadGrid4() {
    loadView(this, [this] {
        fillGrid(*Grid4, DateWiseSalesView(m_db).rows(dtpFromDate->date(), dtpToDate->date()));
    });
}

void frmAccounts::GetLoadGrid11() {
    loadView(this, [this] {
        const QDate today = Clock::today();
        fillGrid(*Grid11, TopCustomersView(m_db).rows(dtpFromDate->date(), dtpToDate->date(), today));
    });
}

void frmAccounts::GetQueryMyOrder() {
    runDownload(this, [this] {
        const std::unique_ptr<HttpClient> client = newHttpClient();
        const ServiceAddress address(m_settings);
        OrdersDownload(m_db, *client, address).run(m_profile.userId);
    });
}

void frmAccounts::GetQueryItems() {
    runDownload(this, [this] {
        const std::unique_ptr<HttpClient> client = newHttpClient();
        const ServiceAddress address(m_settings);
        ItemsDownload(m_db, *client, address).run(m_profile.userId);
    });
}

void frmAccounts::GetQueryItemGroup() {
    runDownload(this, [this] {
        const std::unique_ptr<HttpClient> client = newHttpClient();
        const ServiceAddress address(m_settings);
        ItemGroupsDownload(m_db, *client, address).run(m_profile.userId);
    });
}

void frmAccounts::GetLoadPerformance() {
    loadView(this, [this] { fra9->recompute(dtpFromDate->date(), dtpToDate->date()); });
}

} // namespace orvane
