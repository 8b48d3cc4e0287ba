#pragma once

#include "views/StorePerformanceView.h"

#include <QFrame>
#include <array>

class QLabel;

namespace orvane {

class Database;
class PerformanceCharts;

// fra9, Store Performance: four figures of the date range with their change against the previous period,
// above the four charts. Everything comes from the local copy; nothing is downloaded here.
class StorePerformancePanel : public QFrame {
    Q_OBJECT
public:
    StorePerformancePanel(Database& db, QWidget* parent = nullptr);

    // Computes the range's figures and shows them; a failure of the local copy is thrown to the caller.
    void recompute(const QDate& from, const QDate& to);

    const StorePerformance& shown() const { return m_shown; }
    PerformanceCharts* charts() const { return m_charts; }

    enum Figure { TotalSales, Bills, AverageBill, ItemsSold };
    QLabel* figureValue(Figure which) const { return m_values.at(which); }
    QLabel* figureChange(Figure which) const { return m_changes.at(which); }

private:
    Database& m_db;
    StorePerformance m_shown;
    std::array<QLabel*, 4> m_values{};
    std::array<QLabel*, 4> m_changes{};
    PerformanceCharts* m_charts = nullptr;
};

} // namespace orvane
