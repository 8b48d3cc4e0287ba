#pragma once

#include "Panel.h"
#include "views/GridColumn.h"
#include "views/ViewTexts.h"

namespace orvane {

// One sales view over the date bar's range in one grid: Item Wise (fra2), Group Wise (fra3), Date Wise
// (fra4) and Top Customers (fra11).
class SalesViewPanel : public Panel {
    Q_OBJECT
public:
    struct View {
        int number; // N of fraN, GridN and GetLoadGridN
        GridColumns columns;
        std::function<GridRows(Database& db, const SalesColumns* columns, const QDate& from, const QDate& to)>
            rows;
        // What range a column uses when it is not simply the date bar's; none when all do.
        const char16_t* rangeNote = nullptr;
    };
    static View itemWise();
    static View groupWise();
    static View dateWise();
    static View topCustomers();

    SalesViewPanel(QWidget* parent, PanelContext context, View view);

    void load() override;
    // Figures left on screen after a download would no longer match the copy.
    bool reloadsAfterOrders() const override { return true; }
    LynxGrid* grid() const override { return m_grid; }

    // GetLoadGrid2, 3, 4 or 11.
    void GetLoadGrid();

private:
    const View m_view;
    const QByteArray m_loaderName;
    LynxGrid* m_grid = nullptr; // Grid2, 3, 4 or 11
};

} // namespace orvane
