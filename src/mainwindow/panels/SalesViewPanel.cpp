/*
 * Shows a sales view over a date range in a grid. Each factory returns a View that pairs a number
 * with a column list and a function that computes the rows; the constructor derives the panel,
 * grid and loader names from that number. load() passes GetLoadGrid to runSalesView under the
 * loader name, and GetLoadGrid takes the range from the context at that moment, so a changed range
 * shows after the next load.
 */
#include "SalesViewPanel.h"

#include "ErrorBox.h"
#include "PanelParts.h"
#include "mainwindow/Colours.h"
#include "mainwindow/GridFill.h"
#include "platform/base/Clock.h"
#include "platform/widgets/LynxGrid.h"
#include "views/DateWiseSalesView.h"
#include "views/GroupWiseSalesView.h"
#include "views/ItemWiseSalesView.h"
#include "views/TopCustomersView.h"

namespace orvane {

SalesViewPanel::View SalesViewPanel::itemWise() {
    return {2, ItemWiseSalesView::columns,
            [](Database& db, const SalesColumns* columns, const QDate& from, const QDate& to) {
                return ItemWiseSalesView(db, columns).rows(from, to);
            }};
}

SalesViewPanel::View SalesViewPanel::groupWise() {
    return {3, GroupWiseSalesView::columns,
            [](Database& db, const SalesColumns* columns, const QDate& from, const QDate& to) {
                return GroupWiseSalesView(db, columns).rows(from, to);
            }};
}

SalesViewPanel::View SalesViewPanel::dateWise() {
    return {4, DateWiseSalesView::columns,
            [](Database& db, const SalesColumns* columns, const QDate& from, const QDate& to) {
                return DateWiseSalesView(db, columns).rows(from, to);
            }};
}

SalesViewPanel::View SalesViewPanel::topCustomers() {
    return {11, TopCustomersView::columns,
            [](Database& db, const SalesColumns* columns, const QDate& from, const QDate& to) {
                // Taken inside the function, so each load uses the current day even when the panel
                // was built on an earlier one.
                const QDate today = Clock::today();
                return TopCustomersView(db, columns).rows(from, to, today);
            },
            u"Customers, orders and amounts over the date range; Last Visit is the customer's latest order "
            "in the whole local copy, which may fall after the range."};
}

// Number 11 gives fra11, Grid11 and GetLoadGrid11. The base reads view.number before the view is
// moved into m_view, and m_loaderName reads m_view, which must therefore stay declared before it.
SalesViewPanel::SalesViewPanel(QWidget* parent, PanelContext context, View view)
    : Panel(parent, std::move(context), QStringLiteral("fra%1").arg(view.number), Panel::heightTwips,
            colours::paleBlue()),
      m_view(std::move(view)), m_loaderName("GetLoadGrid" + QByteArray::number(m_view.number)) {
    m_grid = makeGrid(this, 120, 120, Panel::widthTwips - 1000, Panel::heightTwips - 1900,
                      QStringLiteral("Grid%1").arg(m_view.number));
    m_grid->setTotalsLine(true);
    m_grid->setRowNumbers(true);
    addColumns(*m_grid, m_view.columns);
    finishColumns(*m_grid);
    // A view without a note has a null pointer here and gets no line.
    if (m_view.rangeNote)
        lineUnderGrid(this, m_grid, QStringLiteral("lblRangeUsed"))
            ->setText(QString::fromUtf16(m_view.rangeNote));
}

void SalesViewPanel::load() {
    runSalesView(m_loaderName.constData(), [this] { GetLoadGrid(); });
}

void SalesViewPanel::GetLoadGrid() {
    withErrorBox(this, viewErrorBox(), [this] {
        // This local owner must outlive the rows call, which receives a bare pointer. The rows are
        // computed before fillGrid starts, so a failure there leaves the filling undone.
        const auto columns = salesColumns();
        fillGrid(*m_grid, m_view.rows(m_context.db, columns.get(), m_context.fromDate(), m_context.toDate()));
    });
}

} // namespace orvane
