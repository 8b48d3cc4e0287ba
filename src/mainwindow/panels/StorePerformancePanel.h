#pragma once

#include "Panel.h"
#include "views/StorePerformanceView.h"

#include <array>

class QLabel;

namespace orvane {

class PerformanceCharts;

// fra9, Store Performance: four figures of the date range with their change against the previous period,
// above the four charts, and beside them the range's orders and sales by status (GridStatus). Everything
// comes from the local copy; nothing is downloaded here.
class StorePerformancePanel : public Panel {
    Q_OBJECT
public:
    StorePerformancePanel(QWidget* parent, PanelContext context);

    void load() override;
    // Its figures come from the orders: Refresh downloads them, then shows the range again.
    bool reloadsAfterOrders() const override { return true; }
    bool sitsBehindBars() const override { return true; }

    void GetLoadPerformance();

    // Computes the range's figures and shows them; a failure of the local copy is thrown to the caller.
    void recompute(const QDate& from, const QDate& to);

    const StorePerformance& shown() const { return m_shown; }
    PerformanceCharts* charts() const { return m_charts; }
    LynxGrid* statusGrid() const { return m_statusGrid; }

    enum Figure { TotalSales, Bills, AverageBill, ItemsSold };
    QLabel* figureValue(Figure which) const { return m_values.at(which); }
    QLabel* figureChange(Figure which) const { return m_changes.at(which); }

private:
    StorePerformance m_shown;
    std::array<QLabel*, 4> m_values{};
    std::array<QLabel*, 4> m_changes{};
    PerformanceCharts* m_charts = nullptr;
    LynxGrid* m_statusGrid = nullptr;
};

} // namespace orvane
