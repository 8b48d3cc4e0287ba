#pragma once

#include <QDialog>
#include <QStringList>

class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace orvane {

class NotSalesStatuses;

// The order statuses that do not count as sales: one check box per status the owner can choose from,
// ticked for those marked. It only shows and collects the choice; whoever opens it keeps the choice
// (NotSalesStatuses::save) once it is accepted.
class NotSalesStatusDialog : public QDialog {
    Q_OBJECT
public:
    NotSalesStatusDialog(const QStringList& statuses, const NotSalesStatuses& marked,
                         QWidget* parent = nullptr);

    // The ticked statuses, in the list's order.
    QStringList marked() const;
    // A status's line in the list; nullptr when it is not listed.
    QListWidgetItem* item(const QString& status) const;
    QPushButton* okButton() const { return m_ok; }

private:
    QListWidget* m_list = nullptr;
    QPushButton* m_ok = nullptr;
};

} // namespace orvane
