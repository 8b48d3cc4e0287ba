// The date bar's ready-made ranges, and what the grids' copies, files and printouts are headed with.
#include "frmAccounts.h"
#include "platform/widgets/DatePicker.h"
#include "platform/widgets/DatePresetBox.h"
#include "platform/widgets/LynxGrid.h"

#include <QSignalBlocker>

namespace orvane {

// Links the range box and the two pickers both ways: a chosen range sets the dates, and a date
// changed by itself turns the box to custom. The date bar's controls must exist before this is
// called.
void frmAccounts::connectDatePresets() {
    connect(cboRange, &DatePresetBox::rangeChosen, this, [this](const QDate& from, const QDate& to) {
        {
            // Without the blockers, setting the dates would fire dateChanged and showCustom would
            // replace the range just chosen. The inner scope ends the blocking before the list is
            // loaded, once, with both dates in place.
            const QSignalBlocker fromBlocker(dtpFromDate);
            const QSignalBlocker toBlocker(dtpToDate);
            dtpFromDate->setDate(from);
            dtpToDate->setDate(to);
        }
        cmdOK_Click();
    });
    for (DatePicker* picker : {dtpFromDate, dtpToDate})
        connect(picker, &QDateEdit::dateChanged, cboRange, &DatePresetBox::showCustom);
}

void frmAccounts::setGridExportInfo() {
    struct Named {
        const char* grid; // the grid's object name
        const char* title;
        bool dated; // the list shows the date range of the pickers
    };
    // The names must match the object names given when the grids are built, as they are the only
    // link between the two.
    const Named grids[] = {{"Grid0", "Top Customers of the Day", true},
                           {"Grid01", "Top Selling Items of the Day", true},
                           {"Grid02", "Group Wise Sale Chart", true},
                           {"Grid1", "My Orders", false},
                           {"Grid2", "Item Wise Sales", true},
                           {"Grid3", "Group Wise Sales", true},
                           {"Grid4", "Date Wise Sales", true},
                           {"Grid5", "Manage Items", false},
                           {"Grid6", "Manage Group", false},
                           {"Grid7", "Manage Offer Banner", false},
                           {"Grid8", "Feedbacks", false},
                           {"Grid10", "App Notifications", true},
                           {"Grid11", "Top Customers", true}};
    for (const Named& named : grids) {
        // The search goes through all descendants, since the grids sit inside panels. A grid not
        // built yet is skipped and gets no provider, so call this after the panels are built.
        auto* grid = findChild<LynxGrid*>(QString::fromLatin1(named.grid));
        if (!grid)
            continue;
        // Title and flag are copied into the lambda because the loop's row is gone when it runs.
        // The store name and dates are read through this at each call, so they follow later
        // changes.
        grid->setExportInfoProvider([this, title = QString::fromLatin1(named.title), dated = named.dated] {
            LynxGridExportInfo info;
            info.title = title;
            info.storeName = m_profile.appName.isEmpty() ? m_profile.companyName : m_profile.appName;
            if (dated) {
                info.from = dtpFromDate->date();
                info.to = dtpToDate->date();
            }
            return info;
        });
    }
}

} // namespace orvane
