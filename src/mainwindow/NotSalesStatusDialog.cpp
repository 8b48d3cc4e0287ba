/*
 * Builds a dialog with one check box line per status and reads the choice back from those lines.
 * The list items are the only place the ticks are held, so marked() gives the present state
 * whether or not the dialog was accepted, and the caller has to look at the dialog's result first.
 */
#include "NotSalesStatusDialog.h"

#include "views/NotSalesStatuses.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvane {

NotSalesStatusDialog::NotSalesStatusDialog(const QStringList& statuses, const NotSalesStatuses& marked,
                                           QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("dlgNotSalesStatus"));
    setWindowTitle(QStringLiteral("Statuses not counted as sales"));
    auto* layout = new QVBoxLayout(this);
    // With no statuses the dialog still opens, with this explanation above an empty list.
    auto* text = new QLabel(statuses.isEmpty()
                                ? QStringLiteral("No order in the local copy has a status yet.")
                                : QStringLiteral("Orders of the ticked statuses are left out of every sales "
                                                 "figure. My Orders still lists them."),
                            this);
    text->setWordWrap(true);
    layout->addWidget(text);

    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("lstStatuses"));
    for (const QString& status : statuses) {
        // The service's free text, shown as it is.
        auto* line = new QListWidgetItem(status, m_list);
        // Replaces the default flags: a line can be ticked but not selected, edited or dragged.
        line->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        // A marked status that is not among the statuses gets no line, so marked() will not return
        // it.
        line->setCheckState(marked.contains(status) ? Qt::Checked : Qt::Unchecked);
    }
    layout->addWidget(m_list);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // The button belongs to the button box, which the dialog owns, so m_ok is valid as long as the
    // dialog.
    m_ok = buttons->button(QDialogButtonBox::Ok);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

QStringList NotSalesStatusDialog::marked() const {
    QStringList out;
    for (int i = 0; i < m_list->count(); ++i) {
        if (m_list->item(i)->checkState() == Qt::Checked)
            out.append(m_list->item(i)->text());
    }
    return out;
}

// Compares the whole text, case included, and gives the first match; the list keeps ownership of
// the item.
QListWidgetItem* NotSalesStatusDialog::item(const QString& status) const {
    for (int i = 0; i < m_list->count(); ++i) {
        if (m_list->item(i)->text() == status)
            return m_list->item(i);
    }
    return nullptr;
}

} // namespace orvane
