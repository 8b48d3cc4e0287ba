#pragma once

#include "views/StorePerformanceView.h"

#include <QWidget>
#include <array>

class QAction;

namespace orvane {

class PerformanceChart;

// The Store Performance panel's four charts, two by two: sales per day against the previous period,
// sales by item group, the top items, bills per weekday. Their context menu saves them as one picture.
class PerformanceCharts : public QWidget {
    Q_OBJECT
public:
    explicit PerformanceCharts(QWidget* parent = nullptr);

    void show(const StorePerformance& performance);

    enum Chart { SalesPerDay, SalesByGroup, TopItems, BillsPerWeekday };
    PerformanceChart* chart(Chart which) const { return m_charts.at(which); }

    // "Save as picture…": asks where (SaveDialogs), then savePicture; a failure is told in a message box
    // that names the file and says why.
    QAction* saveAction() const { return m_save; }
    // The four charts as one PNG at twice the window's resolution; false (with the reason) when the file
    // cannot be written, and then an earlier file of that name stays as it was.
    bool savePicture(const QString& path, QString* reason = nullptr);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void askAndSave();

    std::array<PerformanceChart*, 4> m_charts{}; // the sales per day: the one of m_dayCharts shown
    // Sales per day as bars (up to two months) and as lines (longer ranges), one of them shown: each keeps
    // its own day labels, so that going back to a range of the other kind does not make them again.
    std::array<PerformanceChart*, 2> m_dayCharts{};
    QAction* m_save = nullptr;
};

} // namespace orvane
