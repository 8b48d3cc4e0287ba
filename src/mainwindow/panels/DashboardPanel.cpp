/*
 * Shows a date range's sales as three figures above three grids. The constructor lays out the
 * widgets and columns without reading any data; load() then puts the range into two headings and
 * starts one loader per grid. Each loader queries through its own DashboardView, fills its grid
 * and sets the figure above it. Each also has its own error box, so a failed query in one is told
 * there and does not pass out to the next.
 */
#include "DashboardPanel.h"

#include "ErrorBox.h"
#include "PanelParts.h"
#include "mainwindow/Colours.h"
#include "mainwindow/GridFill.h"
#include "platform/widgets/LynxGrid.h"
#include "views/DashboardView.h"

#include <QLabel>

namespace orvane {

DashboardPanel::DashboardPanel(QWidget* parent, PanelContext context)
    : Panel(parent, std::move(context), QStringLiteral("fra0"), 9855, colours::dark()) {
    // Each heading is made before the value or grid that covers its lower part, so only its text line shows.
    Label12 = headingLabel(this, QStringLiteral("Total Sales"), 720, 240, 5535, 1215, 15.75);
    // The heading spans 240 to 1455 and this value starts at 720, so 480 twips of the heading stay
    // visible. Moving either one, or creating them in the other order, changes what is covered.
    lblSales = named(headingLabel(this, QString(), 720, 720, 5535, 1095, 36), "lblSales");
    Label14 = headingLabel(this, QStringLiteral("Total Item Qty"), 7080, 240, 5535, 1215, 15.75);
    lblStock = named(headingLabel(this, QString(), 7080, 720, 5535, 1095, 36), "lblStock");
    Label16 = headingLabel(this, QStringLiteral("No. of Bills"), 13440, 240, 3495, 1215, 15.75);
    lblBills = named(headingLabel(this, QString(), 13440, 720, 3495, 1095, 36), "lblBills");
    Label17 = headingLabel(this, QStringLiteral("Top Customers of the Day"), 720, 2040, 5535, 1215, 15.75);
    Grid0 = makeGrid(this, 720, 2400, 5535, 6975, QStringLiteral("Grid0"));
    Label18 =
        headingLabel(this, QStringLiteral("Top Selling Items of the Day"), 7080, 2040, 5535, 1215, 15.75);
    Grid01 = makeGrid(this, 7080, 2400, 5535, 6975, QStringLiteral("Grid01"));
    Label20 = headingLabel(this, QStringLiteral("Group Wise Sale Chart"), 13440, 2040, 3495, 1215, 15.75);
    Grid02 = makeGrid(this, 13440, 2400, 3495, 6975, QStringLiteral("Grid02"));

    const std::pair<LynxGrid*, GridColumns> grids[] = {{Grid0, DashboardView::topCustomersColumns},
                                                       {Grid01, DashboardView::topItemsColumns},
                                                       {Grid02, DashboardView::groupSalesColumns}};
    for (const auto& [grid, columns] : grids) {
        grid->setTotalsLine(true);
        addColumns(*grid, columns);
        finishColumns(*grid);
    }
    // A larger window gives the three grids the room, side by side, with their figures above them.
    stretchWithPanel({Grid0, Grid01, Grid02});
}

// The headings are set before the queries and outside their error boxes, so they name the chosen
// range even when a query fails. Label20 has a fixed text and is left alone.
void DashboardPanel::load() {
    Label17->setText(DashboardView::topCustomersTitle(m_context.fromDate(), m_context.toDate()));
    Label18->setText(DashboardView::topItemsTitle(m_context.fromDate(), m_context.toDate()));
    runSalesView("GetLoadGrid0", [this] { GetLoadGrid0(); });
    runSalesView("GetLoadGrid01", [this] { GetLoadGrid01(); });
    runSalesView("GetLoadGrid02", [this] { GetLoadGrid02(); });
}

void DashboardPanel::GetLoadGrid0() {
    withErrorBox(this, viewErrorBox(), [this] {
        // What salesColumns() returns is a temporary that lives to the end of this statement, long
        // enough for the query that uses its pointer. Splitting the statement would need a local
        // to hold it, as in GetLoadGrid02().
        const GridRows rows = DashboardView(m_context.db, salesColumns().get())
                                  .topCustomers(m_context.fromDate(), m_context.toDate());
        fillGrid(*Grid0, rows);
        // Worked out from the same rows as the grid, so figure and list agree without a second
        // query.
        lblSales->setText(DashboardView::salesText(rows));
    });
}

void DashboardPanel::GetLoadGrid01() {
    withErrorBox(this, viewErrorBox(), [this] {
        const GridRows rows = DashboardView(m_context.db, salesColumns().get())
                                  .topItems(m_context.fromDate(), m_context.toDate());
        fillGrid(*Grid01, rows);
        lblStock->setText(DashboardView::stockText(rows));
    });
}

void DashboardPanel::GetLoadGrid02() {
    withErrorBox(this, viewErrorBox(), [this] {
        // Held in a local declared before the view, because the view uses the pointer for two
        // queries, groupSales() and billsText().
        const auto columns = salesColumns();
        DashboardView view(m_context.db, columns.get());
        fillGrid(*Grid02, view.groupSales(m_context.fromDate(), m_context.toDate()));
        // Set first so that, if billsText() throws, the label reads 0 and not the count of the
        // range shown before.
        lblBills->setText(QStringLiteral("0"));
        lblBills->setText(view.billsText(m_context.fromDate(), m_context.toDate()));
    });
}

} // namespace orvane
