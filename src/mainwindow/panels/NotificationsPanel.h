#pragma once

#include "Panel.h"
#include "notify/NotificationLimits.h"

#include <memory>

class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace orvane {

class FlatButton;
class PushChannel;
struct Confirmation;

// App Notifications (fra10): a title and a message sent to every user of the store's app, and the list of
// those sent in the date bar's range.
class NotificationsPanel : public Panel {
    Q_OBJECT
public:
    NotificationsPanel(QWidget* parent, PanelContext context);
    ~NotificationsPanel() override;

    void load() override;
    LynxGrid* grid() const override { return Grid10; }

    void GetLoadGrid10();
    void cmdSend_Click();
    // Key down in the boxes; true when the key was used and must not reach the box.
    bool txtTitle_KeyDown(int key, Qt::KeyboardModifiers modifiers);
    bool txtBody_KeyDown(int key, Qt::KeyboardModifiers modifiers);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildLengthRow(NotificationBox box, double top);
    // Keeps a box within what a notification can carry after each change, and shows its length.
    void fitBox(NotificationBox box);
    QWidget* boxOf(NotificationBox box) const;
    Confirmation sendConfirmation(const QString& title, const QString& message) const;

    QLabel* Label4 = nullptr;
    QLabel* Label26 = nullptr;
    QLineEdit* txtTitle = nullptr;
    QLabel* lblTitleNotice = nullptr;
    QLabel* lblTitleLength = nullptr;
    QLabel* Label17 = nullptr;
    QPlainTextEdit* txtBody = nullptr;
    QLabel* lblBodyNotice = nullptr;
    QLabel* lblBodyLength = nullptr;
    FlatButton* cmdSend = nullptr;
    QLineEdit* txtTitleID = nullptr;
    QLabel* lblRangeMoved = nullptr;
    LynxGrid* Grid10 = nullptr;

    QString m_title; // the boxes' texts as last fitted, to tell what an edit brought in
    QString m_body;
    std::unique_ptr<PushChannel> m_push; // holds the push service's access token between sends
};

} // namespace orvane
