#include "NotificationsPanel.h"

#include "ErrorBox.h"
#include "PanelParts.h"
#include "mainwindow/Colours.h"
#include "mainwindow/GridFill.h"
#include "mainwindow/LayoutParts.h"
#include "notify/NotificationHistory.h"
#include "notify/NotificationSender.h"
#include "notify/PushChannel.h"
#include "platform/base/Clock.h"
#include "platform/base/ValueText.h"
#include "platform/net/HttpClient.h"
#include "platform/widgets/FlatButton.h"
#include "platform/widgets/FormLayout.h"
#include "platform/widgets/LynxGrid.h"
#include "startup/StoreProfile.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace orvane {

namespace {

bool isEnterKey(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

NotificationsPanel::NotificationsPanel(QWidget* parent, PanelContext context)
    : Panel(parent, std::move(context), QStringLiteral("fra10"), Panel::heightTwips, colours::paleBlue()),
      m_push(std::make_unique<PushChannel>(m_context.settings)) {
    Label4 = makeLabel(this, QStringLiteral("APP Notifications"), 510, 360, 7305, 390, calibri(15.75, true),
                       colours::white(), colours::orange(), Qt::AlignHCenter | Qt::AlignTop);
    Label26 = makeLabel(this, QStringLiteral("Title"), 600, 840, 0, 0, calibri(12, true));
    txtTitle = named(makeTextBox(this, 480, 1080, 7320, 465, calibri(12, true)), "txtTitle");
    Label17 = makeLabel(this, QStringLiteral("Mesaage "), 600, 1680, 0, 0, calibri(12, true));
    txtBody = named(new QPlainTextEdit(this), "txtBody");
    txtBody->setFont(calibri(12, true));
    txtBody->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    placeTwips(txtBody, 480, 1920, 7320, 2385);
    cmdSend = named(makeFlatButton(this, QStringLiteral("&Send Notifications all APP Users"), 1800, 4680,
                                   4215, 495, calibri(12, true), colours::dark(), colours::white()),
                    "cmdSend");
    txtTitleID = named(makeTextBox(this, 480, 5520, 1680, 465, calibri(12, true)), "txtTitleID");
    txtTitleID->hide();
    Grid10 = makeGrid(this, 7920, 360, 8415, 7935, QStringLiteral("Grid10"));

    Grid10->setTotalsLine(true);
    Grid10->setRowNumbers(true);
    addColumns(*Grid10, notificationHistoryColumns);
    finishColumns(*Grid10);

    connect(cmdSend, &FlatButton::clicked, this, &NotificationsPanel::cmdSend_Click);
    txtTitle->installEventFilter(this);
    txtBody->installEventFilter(this);
}

NotificationsPanel::~NotificationsPanel() = default;

void NotificationsPanel::load() {
    run("GetLoadGrid10", [this] { GetLoadGrid10(); });
}

void NotificationsPanel::GetLoadGrid10() {
    withErrorBox(this, {manageErrorBox().title, MessageBox::Icon::None}, [this] {
        fillGrid(*Grid10,
                 loadNotificationHistoryRows(m_context.db, m_context.fromDate(), m_context.toDate()));
    });
}

// Recorded only once the push service has taken it; the boxes keep their texts after any failure.
void NotificationsPanel::cmdSend_Click() {
    const QString title = txtTitle->text();
    const QString message = txtBody->toPlainText();
    const bool sent = withErrorBox(this, manageErrorBox(), [&] {
        auto client = m_context.newHttpClient();
        const OutgoingNotification notification{valueAsText(m_context.profile.userId), title, message,
                                                txtTitleID->text(), Clock::today()};
        txtTitleID->setText(sendAndRecordNotification(m_context.db, *client, *m_push, notification));
    });
    if (!sent)
        return;
    GetLoadGrid10();
    MessageBox::show(this, QStringLiteral("Notification Send Sucessfully"), manageErrorBox().title,
                     MessageBox::Icon::Information);
    txtTitle->clear();
    txtBody->clear();
}

bool NotificationsPanel::txtTitle_KeyDown(int key, Qt::KeyboardModifiers) {
    if (!isEnterKey(key))
        return false;
    txtBody->setFocus();
    return true;
}

bool NotificationsPanel::txtBody_KeyDown(int key, Qt::KeyboardModifiers) {
    if (!isEnterKey(key))
        return false;
    cmdSend->setFocus();
    return true;
}

bool NotificationsPanel::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (watched == txtTitle && txtTitle_KeyDown(key->key(), key->modifiers()))
            return true;
        if (watched == txtBody && txtBody_KeyDown(key->key(), key->modifiers()))
            return true;
    }
    return Panel::eventFilter(watched, event);
}

} // namespace orvane
