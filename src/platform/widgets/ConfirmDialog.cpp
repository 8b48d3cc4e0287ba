/*
 * Builds a modal question with an accept and a reject button from the texts of one Confirmation,
 * and runs it. ask() is the entry: it hands the question to MessageBox while that records, or
 * builds the dialog on the stack and waits in exec(). The buttons end that wait through QDialog's
 * accept() and reject(), and ask() turns the result into a bool.
 */
#include "ConfirmDialog.h"

#include "MessageBox.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvane {

namespace {

// One flag for the whole process: it stays on for later questions until
// setShownWhileRecording(false).
bool g_shownWhileRecording = false;

// Plain text, so that what the owner typed is shown as typed and never read as markup.
QLabel* plainLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    return label;
}

} // namespace

ConfirmDialog::ConfirmDialog(const Confirmation& confirmation, QWidget* parent) : QDialog(parent) {
    setWindowTitle(confirmation.windowTitle);
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(plainLabel(confirmation.question, this));

    auto* card = new QFrame(this);
    card->setObjectName(QStringLiteral("confirmationCard"));
    card->setFrameShape(QFrame::StyledPanel);
    card->setMaximumWidth(420);
    auto* cardLayout = new QVBoxLayout(card);
    QLabel* header = plainLabel(confirmation.cardHeader, card);
    QFont small = header->font();
    // Scaled from the label's own font, so a 10 point font gives a 9 point header.
    small.setPointSizeF(small.pointSizeF() * 0.9);
    header->setFont(small);
    QLabel* title = plainLabel(confirmation.cardTitle, card);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    cardLayout->addWidget(header);
    cardLayout->addWidget(title);
    cardLayout->addWidget(plainLabel(confirmation.cardText, card));
    layout->addWidget(card);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    m_accept = new QPushButton(confirmation.acceptText, this);
    m_reject = new QPushButton(confirmation.rejectText, this);
    m_accept->setObjectName(QStringLiteral("accept"));
    m_reject->setObjectName(QStringLiteral("reject"));
    // With auto-default left on, this button would become the default as soon as it took the
    // focus, and Enter would press it.
    m_accept->setAutoDefault(false);
    m_reject->setDefault(true);
    buttons->addWidget(m_accept);
    buttons->addWidget(m_reject);
    layout->addLayout(buttons);
    connect(m_accept, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_reject, &QPushButton::clicked, this, &QDialog::reject);
}

void ConfirmDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The accept button is created first and so comes first in the tab order; the focus is
    // therefore moved on every show.
    m_reject->setFocus(Qt::ActiveWindowFocusReason);
}

bool ConfirmDialog::ask(QWidget* parent, const Confirmation& confirmation) {
    if (MessageBox::isRecording() && !g_shownWhileRecording)
        return MessageBox::ask(parent, plainText(confirmation), confirmation.windowTitle,
                               confirmation.acceptText, confirmation.rejectText, MessageBox::Icon::None);
    ConfirmDialog dialog(confirmation, parent);
    // Closing the window also ends exec() with a result other than Accepted, and so counts as a
    // no.
    return dialog.exec() == QDialog::Accepted;
}

void ConfirmDialog::setShownWhileRecording(bool on) {
    g_shownWhileRecording = on;
}

QString ConfirmDialog::plainText(const Confirmation& confirmation) {
    return confirmation.question + u"\n\n" + confirmation.cardHeader + u'\n' + confirmation.cardTitle +
           u'\n' + confirmation.cardText;
}

} // namespace orvane
