#pragma once

#include <QDialog>
#include <QString>

class QPushButton;

namespace orvane {

// What a confirmation asks, with a preview of what will go out: a card with a small header line, a bold
// title and a text, shown as plain text whatever they hold.
struct Confirmation {
    QString windowTitle;
    QString question; // above the card: what happens and to whom
    QString cardHeader;
    QString cardTitle;
    QString cardText;
    QString acceptText;
    QString rejectText;
};

// A modal question before something that cannot be taken back. The reject button has the focus and is
// the default, and Escape rejects, so keys typed on by habit never accept it.
class ConfirmDialog : public QDialog {
    Q_OBJECT
public:
    ConfirmDialog(const Confirmation& confirmation, QWidget* parent = nullptr);

    QPushButton* acceptButton() const { return m_accept; }
    QPushButton* rejectButton() const { return m_reject; }

    // Asks and waits; true when accepted. While MessageBox records (tests), the question is recorded with
    // plainText() as its text and answered from MessageBox's queue instead.
    static bool ask(QWidget* parent, const Confirmation& confirmation);
    // The question and the card as lines of plain text.
    static QString plainText(const Confirmation& confirmation);
    // Tests of the dialog itself: it shows even while MessageBox records the other boxes.
    static void setShownWhileRecording(bool on);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QPushButton* m_accept = nullptr;
    QPushButton* m_reject = nullptr;
};

} // namespace orvane
