// The date bar's statuses not counted as sales: the button that opens their choice, and the line that
// says which are marked.
#include "NotSalesStatusDialog.h"
#include "frmAccounts.h"
#include "panels/ErrorBox.h"
#include "platform/db/Database.h"
#include "views/NotSalesStatuses.h"

#include <QFontMetrics>
#include <QLabel>

namespace orvane {

void frmAccounts::cmdStatuses_Click() {
    QStringList choices;
    NotSalesStatuses marked;
    if (!withErrorBox(this, viewErrorBox(), [&] {
            choices = NotSalesStatuses::choices(m_db);
            marked = NotSalesStatuses::load(m_db);
        }))
        return;
    // Opened, not run in an event loop of its own: the choice is kept when the dialog is accepted.
    auto* dialog = new NotSalesStatusDialog(choices, marked, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this, [this, dialog] {
        const QStringList chosen = dialog->marked();
        if (!withErrorBox(this, viewErrorBox(), [&] { NotSalesStatuses::save(m_db, chosen); }))
            return;
        showNotCounted();
        cmdOK_Click();
    });
    dialog->open();
}

void frmAccounts::showNotCounted() {
    NotSalesStatuses marked;
    try {
        marked = NotSalesStatuses::load(m_db);
    } catch (const DbError&) {
        // A file that cannot be read is told by the panel's own load; the line then says nothing.
    }
    lblNotCounted->setToolTip(marked.caption());
    lblNotCounted->setVisible(!marked.isEmpty());
    if (marked.isEmpty()) {
        lblNotCounted->clear();
        return;
    }
    // Two short lines fit the date bar; a long list is cut short, and the tip shows it whole.
    const QFontMetrics metrics(lblNotCounted->font());
    lblNotCounted->setText(QStringLiteral("Not counted:\n") +
                           metrics.elidedText(marked.joined(), Qt::ElideRight,
                                              lblNotCounted->width() - 2 * lblNotCounted->indent()));
}

} // namespace orvane
