#pragma once

#include "Panel.h"

#include <array>

class QLabel;

namespace orvane {

// The Dashboard (fra0): the range's total sales, item quantity and bill count above its top customers,
// top items and sales per group.
class DashboardPanel : public Panel {
    Q_OBJECT
public:
    DashboardPanel(QWidget* parent, PanelContext context);

    void load() override;
    // Figures left on screen after a download would no longer match the copy.
    bool reloadsAfterOrders() const override { return true; }

    void GetLoadGrid0();
    void GetLoadGrid01();
    void GetLoadGrid02();

private:
    QLabel* Label12 = nullptr;
    QLabel* lblSales = nullptr;
    QLabel* Label14 = nullptr;
    QLabel* lblStock = nullptr;
    QLabel* Label16 = nullptr;
    QLabel* lblBills = nullptr;
    QLabel* Label17 = nullptr;
    QLabel* Label18 = nullptr;
    QLabel* Label20 = nullptr;
    LynxGrid* Grid0 = nullptr;
    LynxGrid* Grid01 = nullptr;
    LynxGrid* Grid02 = nullptr;
};

} // namespace orvane
