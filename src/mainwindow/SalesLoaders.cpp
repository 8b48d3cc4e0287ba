// STUB: the sales views and the orders download fill these; until then each grid keeps its columns only.
#include "GridFill.h"
#include "frmAccounts.h"

namespace orvane {

void frmAccounts::GetLoadGrid0() {
    fillGrid(*Grid0, {});
}
void frmAccounts::GetLoadGrid01() {
    fillGrid(*Grid01, {});
}
void frmAccounts::GetLoadGrid02() {
    fillGrid(*Grid02, {});
}
void frmAccounts::GetLoadGrid1() {
    fillGrid(*Grid1, {});
}
void frmAccounts::GetLoadGrid2() {
    fillGrid(*Grid2, {});
}
void frmAccounts::GetLoadGrid3() {
    fillGrid(*Grid3, {});
}
void frmAccounts::GetLoadGrid4() {
    fillGrid(*Grid4, {});
}
void frmAccounts::GetLoadGrid11() {
    fillGrid(*Grid11, {});
}
void frmAccounts::GetQueryMyOrder() {}
void frmAccounts::GetQueryItems() {}
void frmAccounts::GetQueryItemGroup() {}

} // namespace orvane
