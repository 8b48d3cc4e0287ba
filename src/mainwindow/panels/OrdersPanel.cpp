#include "OrdersPanel.h"

#include "ErrorBox.h"
#include "PanelParts.h"
#include "download/OrdersDownload.h"
#include "mainwindow/Colours.h"
#include "mainwindow/GridFill.h"
#include "platform/net/HttpClient.h"
#include "platform/widgets/LynxGrid.h"
#include "startup/StoreProfile.h"
#include "views/MyOrdersView.h"
#include "web/ServiceAddress.h"

namespace orvane {

OrdersPanel::OrdersPanel(QWidget* parent, PanelContext context)
    : Panel(parent, std::move(context), QStringLiteral("fra1"), Panel::heightTwips, colours::paleBlue()) {
    Grid1 = makeGrid(this, 120, 120, Panel::widthTwips - 1000, Panel::heightTwips - 1900,
                     QStringLiteral("Grid1"));
    Grid1->setRowNumbers(true);
    addColumns(*Grid1, MyOrdersView::columns);
    Grid1->ColForceFit();
    Grid1->setMinVerticalOffset(2);
    Grid1->setGridLines(LynxGrid::LinesHorizontal);
    Grid1->setGridLineWidth(1);
    Grid1->setRedraw(true);
    lineUnderGrid(this, Grid1, QStringLiteral("lblRangeUsed"))
        ->setText(
            QStringLiteral("Every order of the local copy, whatever the date range: the range applies to "
                           "the sales views."));
}

void OrdersPanel::load() {
    run("GetLoadGrid1", [this] { GetLoadGrid1(); });
}

bool OrdersPanel::refresh() {
    run("GetQueryMyOrder", [this] { GetQueryMyOrder(); });
    run("GetLoadGrid1", [this] { GetLoadGrid1(); });
    return true;
}

void OrdersPanel::GetLoadGrid1() {
    // Row by row into the grid: a store of years has hundreds of thousands of orders, too many to hold
    // twice as texts. The grid is cleared only once the statement has run, so a failing statement leaves
    // the rows shown before; a failure part way leaves the rows added so far.
    withErrorBox(this, viewErrorBox(), [this] {
        GridFiller filler(*Grid1);
        MyOrdersView(m_context.db).forEachRowUtf8([&filler](std::span<const QByteArrayView> row) {
            filler.add(row);
        });
        filler.finish();
    });
}

void OrdersPanel::GetQueryMyOrder() {
    withErrorBox(this, downloadErrorBox(), [this] {
        const std::unique_ptr<HttpClient> client = m_context.newHttpClient();
        OrdersDownload(m_context.db, *client, ServiceAddress(m_context.settings))
            .run(m_context.profile.userId);
    });
}

} // namespace orvane
