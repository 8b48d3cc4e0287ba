#include "OrdersPanel.h"

#include "ErrorBox.h"
#include "PanelParts.h"
#include "download/OrdersDownload.h"
#include "mainwindow/Colours.h"
#include "mainwindow/GridFill.h"
#include "mainwindow/RowsBehindWindow.h"
#include "platform/db/Database.h"
#include "platform/net/HttpClient.h"
#include "platform/widgets/LynxGrid.h"
#include "startup/Settings.h"
#include "startup/StoreProfile.h"
#include "views/KeptOrderRows.h"
#include "views/MyOrdersView.h"
#include "web/ServiceAddress.h"

#include <stdexcept>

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
    m_behind = new RowsBehindWindow(this);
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
    // A store of years has hundreds of thousands of orders: the newest are shown at once from the rows
    // kept ready, and the whole list is read behind the window and replaces them in one piece. Rows go
    // into the grid as UTF-8, never held twice as texts. The grid is cleared only once a statement has
    // run, so a failing statement leaves the rows shown before.
    m_behind->stop();
    withErrorBox(this, viewErrorBox(), [this] {
        GridFiller filler(*Grid1);
        qsizetype bytes = 0;
        const auto add = [&filler, &bytes](std::span<const QByteArrayView> row) {
            filler.add(row);
            for (const QByteArrayView cell : row)
                bytes += cell.size() + 1;
        };
        MyOrdersView view(m_context.db);
        const std::optional<bool> more = view.firstRowsUtf8(firstRows, add);
        if (!more) {
            // Kept rows out of date (until the start-up rebuild): the list grouped from the lines.
            view.forEachRowUtf8(add);
            filler.finish();
            return;
        }
        filler.finish();
        if (*more) {
            // The rest's memory taken once: the rows counted from their places, a tenth more per row
            // than the newest took.
            const qsizetype perRow = bytes / firstRows + bytes / firstRows / 10;
            readRestBehind(KeptOrderRows::rowCountBound(m_context.db), perRow);
        }
    });
}

void OrdersPanel::readRestBehind(qsizetype rows, qsizetype bytesPerRow) {
    const int ticket = Grid1->expectRows();
    GridRowBlock block(Grid1->numberColumns());
    block.reserve(rows, bytesPerRow);
    m_behind->start(
        m_context.db.path(), m_context.settings.dbPassword, std::move(block),
        [](Database& db, GridRowBlock& block, const std::atomic<bool>& stopped) {
            MyOrdersView(db).forEachRowUtf8([&](std::span<const QByteArrayView> row) {
                if (stopped)
                    throw std::runtime_error("a later load took over");
                block.add(row);
            });
        },
        [this, ticket](GridRowBlock&& block) { Grid1->takeRows(ticket, std::move(block)); },
        [this, ticket](const std::exception_ptr& error) {
            Grid1->rowsNotComing(ticket);
            withErrorBox(this, viewErrorBox(), [&error] { std::rethrow_exception(error); });
        });
}

bool OrdersPanel::rowsComing() const {
    return m_behind->reading() || Grid1->rowsComing();
}

void OrdersPanel::GetQueryMyOrder() {
    withErrorBox(this, downloadErrorBox(), [this] {
        const std::unique_ptr<HttpClient> client = m_context.newHttpClient();
        OrdersDownload(m_context.db, *client, ServiceAddress(m_context.settings))
            .run(m_context.profile.userId);
    });
}

} // namespace orvane
