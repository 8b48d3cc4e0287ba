/*
 * Fills the item, group and notification grids from the local database, and sends active switches,
 * order amounts and push notifications to the service. Each service action takes a fresh client
 * from newHttpClient() and confirms only if nothing was thrown; an AppError is shown and ends the
 * handler. Sending a notification joins both sides: push, next id, local record, then a reload of
 * the history grid.
 */
#include "GridFill.h"
#include "frmAccounts.h"
#include "manage/ItemLists.h"
#include "manage/OrderAmountSender.h"
#include "manage/StoreSwitch.h"
#include "manage/SwitchRequest.h"
#include "notify/NotificationHistory.h"
#include "notify/PushChannel.h"
#include "platform/base/Clock.h"
#include "platform/base/ValueText.h"
#include "platform/db/Database.h"
#include "platform/net/HttpClient.h"
#include "platform/widgets/DatePicker.h"
#include "platform/widgets/FlatButton.h"
#include "platform/widgets/LynxGrid.h"
#include "platform/widgets/MessageBox.h"
#include "web/ServiceAddress.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace orvane {

namespace {

// Indexes of the "Active" buttons in the column lists of GridColumnLoad1(); the two places must
// change together.
constexpr int kItemActiveColumn = 7;
constexpr int kGroupActiveColumn = 3;

// These boxes carry the program's default title.
QString boxTitle() {
    return QCoreApplication::applicationName();
}

// Qt tells the main Enter key (Key_Return) from the one on the number pad (Key_Enter); both count
// here.
bool isEnterKey(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

void frmAccounts::GetLoadAllItems() {
    try {
        // The rows are loaded before fillGrid() is entered, so a failed query leaves the list on
        // screen untouched.
        fillGrid(*Grid5, loadAllItemRows(m_db));
    } catch (const AppError& error) {
        MessageBox::showError(this, error, boxTitle(), MessageBox::Icon::Information);
    }
}

void frmAccounts::GetLoadAllItemGroup() {
    try {
        fillGrid(*Grid6, loadAllItemGroupRows(m_db));
    } catch (const AppError& error) {
        MessageBox::showError(this, error, boxTitle(), MessageBox::Icon::Information);
    }
}

// Reads the range from both date pickers at each call, so the reload after a send keeps the dates
// the user has chosen.
void frmAccounts::GetLoadGrid10() {
    try {
        fillGrid(*Grid10, loadNotificationHistoryRows(m_db, dtpFromDate->date(), dtpToDate->date()));
    } catch (const AppError& error) {
        MessageBox::showError(this, error, boxTitle(), MessageBox::Icon::None);
    }
}

// Without a next id the box keeps its text. Errors are not caught here, so they reach the caller,
// such as the catch in cmdSend_Click().
void frmAccounts::GetTitleID() {
    if (const auto next = nextNotificationId(m_db))
        txtTitleID->setText(*next);
}

// The pressed row's hidden id and the store's id go to the service as whole numbers of any size.
void frmAccounts::Grid5_CellButtonClick(int row, int column) {
    // The grid reports the column of the pressed button, and only the "Active" one leads to a
    // request.
    if (column != kItemActiveColumn)
        return;
    const QString storeId = wholeNumberText(valueAsText(m_profile.userId));
    const QString itemId = wholeNumberText(Grid5->CellText(row, 0));
    try {
        auto client = newHttpClient();
        // The request carries the two ids and no wanted state.
        GetItemActiveOrDeactive(*client, ServiceAddress(m_settings), storeId, itemId);
    } catch (const AppError& error) {
        MessageBox::showError(this, error, boxTitle(), MessageBox::Icon::Information);
        return;
    }
    MessageBox::show(this, QStringLiteral("Done"), boxTitle());
}

// The same flow as for items, with the group's id from Grid6 and its own column index.
void frmAccounts::Grid6_CellButtonClick(int row, int column) {
    if (column != kGroupActiveColumn)
        return;
    const QString storeId = wholeNumberText(valueAsText(m_profile.userId));
    const QString groupId = wholeNumberText(Grid6->CellText(row, 0));
    try {
        auto client = newHttpClient();
        GetItemGroupActiveOrDeactive(*client, ServiceAddress(m_settings), storeId, groupId);
    } catch (const AppError& error) {
        MessageBox::showError(this, error, boxTitle(), MessageBox::Icon::Information);
        return;
    }
    MessageBox::show(this, QStringLiteral("Done"), boxTitle());
}

// The amount goes out as typed, with no check or conversion here. The store is named by companyId,
// whereas the active switches and the push use userId.
void frmAccounts::cmdUpdate1_Click() {
    try {
        auto client = newHttpClient();
        sendOrderAmount(*client, ServiceAddress(m_settings), OrderAmountSetting::MinimumOrderAmount,
                        valueAsText(m_profile.companyId), txtOrderAmt->text());
    } catch (const AppError& error) {
        MessageBox::showError(this, error, boxTitle(), MessageBox::Icon::Information);
        return;
    }
    MessageBox::show(this, QStringLiteral("Request Saved Successfully"), boxTitle(),
                     MessageBox::Icon::Information);
}

// The same request as cmdUpdate1_Click(); the OrderAmountSetting value and the text box are what
// set them apart.
void frmAccounts::cmdUpdate2_Click() {
    try {
        auto client = newHttpClient();
        sendOrderAmount(*client, ServiceAddress(m_settings), OrderAmountSetting::DeliveryCharges,
                        valueAsText(m_profile.companyId), txtCharges->text());
    } catch (const AppError& error) {
        MessageBox::showError(this, error, boxTitle(), MessageBox::Icon::Information);
        return;
    }
    MessageBox::show(this, QStringLiteral("Request Saved Successfully"), boxTitle(),
                     MessageBox::Icon::Information);
}

// Recorded only once the push service has taken it; the boxes keep their texts after any failure.
void frmAccounts::cmdSend_Click() {
    // Both texts are taken once, so the push and the local record hold the same words.
    const QString title = txtTitle->text();
    const QString message = txtBody->toPlainText();
    try {
        auto client = newHttpClient();
        m_push->send(*client, valueAsText(m_profile.userId), title, message);
        // Puts the next id into txtTitleID, from which the next line reads it back as a number;
        // fetching it just before recording keeps an older id in the box from being used.
        GetTitleID();
        recordNotification(m_db, {textToNumber(txtTitleID->text()), title, message, Clock::today()});
    } catch (const AppError& error) {
        MessageBox::showError(this, error, boxTitle(), MessageBox::Icon::Information);
        return;
    }
    // Handles its own errors, so a history that cannot be reloaded does not hold back the
    // confirmation or the clearing of the boxes.
    GetLoadGrid10();
    MessageBox::show(this, QStringLiteral("Notification Send Sucessfully"), boxTitle(),
                     MessageBox::Icon::Information);
    txtTitle->clear();
    txtBody->clear();
}

// Enter moves on to the message and returns true; other keys return false and change nothing.
bool frmAccounts::txtTitle_KeyDown(int key, Qt::KeyboardModifiers) {
    if (!isEnterKey(key))
        return false;
    txtBody->setFocus();
    return true;
}

// Enter only moves the focus to the Send button and sends nothing by itself. The modifiers are
// ignored, so Shift+Enter does the same.
bool frmAccounts::txtBody_KeyDown(int key, Qt::KeyboardModifiers) {
    if (!isEnterKey(key))
        return false;
    cmdSend->setFocus();
    return true;
}

} // namespace orvane
