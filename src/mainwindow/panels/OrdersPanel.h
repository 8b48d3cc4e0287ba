#pragma once

#include "Panel.h"

namespace orvane {

// My Orders (fra1): every downloaded order. Its Refresh downloads the orders; it is also what Refresh does
// on a panel without a download of its own.
class OrdersPanel : public Panel {
    Q_OBJECT
public:
    OrdersPanel(QWidget* parent, PanelContext context);

    void load() override;
    bool refresh() override;
    LynxGrid* grid() const override { return Grid1; }

    void GetLoadGrid1();
    void GetQueryMyOrder();

private:
    LynxGrid* Grid1 = nullptr;
};

} // namespace orvane
