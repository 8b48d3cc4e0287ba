// STUB: item and group switching, order amounts and notifications fill these; until then they do nothing.
#include "GridFill.h"
#include "frmAccounts.h"

namespace orvane {

void frmAccounts::GetLoadAllItems() {
    fillGrid(*Grid5, {});
}
void frmAccounts::GetLoadAllItemGroup() {
    fillGrid(*Grid6, {});
}
void frmAccounts::GetLoadGrid10() {
    fillGrid(*Grid10, {});
}
void frmAccounts::GetTitleID() {}
void frmAccounts::Grid5_CellButtonClick(int, int) {}
void frmAccounts::Grid6_CellButtonClick(int, int) {}
void frmAccounts::cmdUpdate1_Click() {}
void frmAccounts::cmdUpdate2_Click() {}
void frmAccounts::cmdSend_Click() {}
bool frmAccounts::txtTitle_KeyDown(int, Qt::KeyboardModifiers) {
    return false;
}
bool frmAccounts::txtBody_KeyDown(int, Qt::KeyboardModifiers) {
    return false;
}

} // namespace orvane
