#pragma once

#include "Panel.h"

namespace orvane {

class RowsBehindWindow;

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

    // Orders shown at once by a load; the rest are read behind the window and follow in one piece.
    static constexpr qsizetype firstRows = 2000;
    // True while the rest of a load is being read.
    bool rowsComing() const;

private:
    // The rest of the list, about `rows` rows of `bytesPerRow` bytes, read behind the window.
    void readRestBehind(qsizetype rows, qsizetype bytesPerRow);

    LynxGrid* Grid1 = nullptr;
    RowsBehindWindow* m_behind = nullptr;
};

} // namespace orvane
