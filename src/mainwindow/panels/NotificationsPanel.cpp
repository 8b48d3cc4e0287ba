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
#include "platform/widgets/ConfirmDialog.h"
#include "platform/widgets/FlatButton.h"
#include "platform/widgets/FormLayout.h"
#include "platform/widgets/LynxGrid.h"
#include "startup/StoreProfile.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>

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
    // Every letter of "Title" already leads elsewhere in the window (side bar, date bar, Send), so its
    // access key is one of the few left, shown after it.
    Label26 = makeLabel(this, QStringLiteral("Title (&K)"), 600, 840, 0, 0, calibri(12, true));
    txtTitle = named(makeTextBox(this, 480, 1080, 7320, 465, calibri(12, true)), "txtTitle");
    Label26->setBuddy(txtTitle);
    buildLengthRow(NotificationBox::Title, 1560);
    // The rows below the title sit lower than the original layout by the title's length row.
    Label17 = makeLabel(this, QStringLiteral("Message"), 600, 1860, 0, 0, calibri(12, true));
    txtBody = named(new QPlainTextEdit(this), "txtBody");
    txtBody->setFont(calibri(12, true));
    txtBody->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Enter starts a line here, so Tab is what moves on to Send.
    txtBody->setTabChangesFocus(true);
    placeTwips(txtBody, 480, 2100, 7320, 2385);
    buildLengthRow(NotificationBox::Message, 4500);
    cmdSend = named(makeFlatButton(this, QStringLiteral("Send Notifications a&ll APP Users"), 1800, 4860,
                                   4215, 495, calibri(12, true), colours::dark(), colours::white()),
                    "cmdSend");
    // Where a send had to widen the date bar's range, so that the list shows what was sent.
    lblRangeMoved = makeLabel(this, QString(), 480, 5460, 7320, 600, calibri(10, true), colours::dark());
    lblRangeMoved->setObjectName(QStringLiteral("lblRangeMoved"));
    lblRangeMoved->setWordWrap(true);
    txtTitleID = named(makeTextBox(this, 480, 5520, 1680, 465, calibri(12, true)), "txtTitleID");
    txtTitleID->hide();
    // At the size the window gives it in the designed layout: 9600 wide, the panel's height less 1900.
    Grid10 = makeGrid(this, 7920, 360, 9600, Panel::heightTwips - 1900, QStringLiteral("Grid10"));

    Grid10->setTotalsLine(true);
    Grid10->setRowNumbers(true);
    addColumns(*Grid10, notificationHistoryColumns);
    finishColumns(*Grid10);
    Grid10->setButtonColumnDisabled(int(std::size(notificationHistoryColumns)) - 1, noDeletionReason());

    connect(cmdSend, &FlatButton::clicked, this, &NotificationsPanel::cmdSend_Click);
    connect(txtTitle, &QLineEdit::textChanged, this, [this] { fitBox(NotificationBox::Title); });
    connect(txtBody, &QPlainTextEdit::textChanged, this, [this] { fitBox(NotificationBox::Message); });
    fitBox(NotificationBox::Title);
    fitBox(NotificationBox::Message);
    txtTitle->installEventFilter(this);
    txtBody->installEventFilter(this);
    // A larger window gives the list of sent notifications the room; the boxes widen beside it.
    stretchWithPanel({Grid10});
}

NotificationsPanel::~NotificationsPanel() = default;

// Under a box: a notice on the left when an edit was cut, "n / max" on the right.
void NotificationsPanel::buildLengthRow(NotificationBox box, double top) {
    const bool title = box == NotificationBox::Title;
    QLabel* notice =
        makeLabel(this, QString(), 480, top, 5400, 270, calibri(9, true), colours::clockOrange());
    QLabel* length = makeLabel(this, QString(), 5880, top, 1920, 270, calibri(9), colours::grey(), QColor(),
                               Qt::AlignRight | Qt::AlignTop);
    notice->setObjectName(title ? QStringLiteral("lblTitleNotice") : QStringLiteral("lblBodyNotice"));
    length->setObjectName(title ? QStringLiteral("lblTitleLength") : QStringLiteral("lblBodyLength"));
    (title ? lblTitleNotice : lblBodyNotice) = notice;
    (title ? lblTitleLength : lblBodyLength) = length;
}

QWidget* NotificationsPanel::boxOf(NotificationBox box) const {
    if (box == NotificationBox::Title)
        return txtTitle;
    return txtBody;
}

void NotificationsPanel::fitBox(NotificationBox box) {
    const bool title = box == NotificationBox::Title;
    QString& before = title ? m_title : m_body;
    const QString after = title ? txtTitle->text() : txtBody->toPlainText();
    const FittedEdit fitted = fitEdit(before, after, box);
    if (fitted.text != after) {
        const QSignalBlocker blocker(boxOf(box));
        if (title) {
            txtTitle->setText(fitted.text);
            txtTitle->setCursorPosition(int(fitted.cursor));
        } else {
            txtBody->setPlainText(fitted.text);
            QTextCursor cursor = txtBody->textCursor();
            cursor.setPosition(int(fitted.cursor));
            txtBody->setTextCursor(cursor);
        }
    }
    before = fitted.text;
    (title ? lblTitleLength : lblBodyLength)->setText(lengthText(fitted.text, box));
    (title ? lblTitleNotice : lblBodyNotice)->setText(fitted.cut ? cutNotice(box) : QString());
}

void NotificationsPanel::load() {
    run("GetLoadGrid10", [this] { GetLoadGrid10(); });
}

void NotificationsPanel::GetLoadGrid10() {
    ErrorBoxStyle style = manageErrorBox();
    style.icon = MessageBox::Icon::None;
    withErrorBox(this, style, [this] {
        fillGrid(*Grid10,
                 loadNotificationHistoryRows(m_context.db, m_context.fromDate(), m_context.toDate()));
    });
}

Confirmation NotificationsPanel::sendConfirmation(const QString& title, const QString& message) const {
    const QString app =
        m_context.profile.appName.isEmpty() ? m_context.profile.companyName : m_context.profile.appName;
    return {QStringLiteral("Send Notification"),
            QStringLiteral("Send this notification to %1? Once sent it cannot be called back.")
                .arg(notificationAudience(app)),
            app,
            title,
            message,
            QStringLiteral("Send"),
            QStringLiteral("Cancel")};
}

// Goes out only once the owner has seen it as the app's users will and said so; recorded only once the
// push service has taken it; the boxes keep their texts after any refusal or failure.
void NotificationsPanel::cmdSend_Click() {
    const QString title = txtTitle->text();
    const QString message = txtBody->toPlainText();
    if (const auto refusal = notificationRefusal(title, message)) {
        MessageBox::show(this, refusal->text, manageErrorBox().title, MessageBox::Icon::Information);
        boxOf(refusal->box)->setFocus();
        return;
    }
    if (!ConfirmDialog::ask(this, sendConfirmation(title, message)))
        return;
    const QDate today = Clock::today();
    const bool sent = withErrorBox(this, manageErrorBox(), [&] {
        auto client = m_context.newHttpClient();
        const OutgoingNotification notification{valueAsText(m_context.profile.userId), title, message,
                                                txtTitleID->text(), today};
        txtTitleID->setText(sendAndRecordNotification(m_context.db, *client, *m_push, notification));
    });
    if (!sent)
        return;
    // The list shows what was just sent even when the chosen range left out today.
    const bool moved = m_context.includeInRange && m_context.includeInRange(today);
    GetLoadGrid10();
    QString done = QStringLiteral("Notification Sent Successfully");
    const QString rangeLine =
        moved ? QStringLiteral("The date range now takes in today, %1, so the list shows it.")
                    .arg(gridDateText(today))
              : QString();
    lblRangeMoved->setText(rangeLine);
    if (moved)
        done += QStringLiteral("\n\n") + rangeLine;
    MessageBox::show(this, done, manageErrorBox().title, MessageBox::Icon::Information);
    txtTitle->clear();
    txtBody->clear();
}

bool NotificationsPanel::txtTitle_KeyDown(int key, Qt::KeyboardModifiers) {
    if (!isEnterKey(key))
        return false;
    txtBody->setFocus();
    return true;
}

// Enter starts a new line, as in any box of several lines, so typing on never reaches Send; Ctrl+Enter
// asks to send.
bool NotificationsPanel::txtBody_KeyDown(int key, Qt::KeyboardModifiers modifiers) {
    if (!isEnterKey(key) || !(modifiers & Qt::ControlModifier))
        return false;
    cmdSend_Click();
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
