/*
 * Shows modal Qt boxes, or while g_recording is on stores their text, title and icon and returns
 * at once. An error first goes to the installed handler and reaches show() only when there is none
 * or it returns false. A question takes its answer from g_answers while recording, otherwise from
 * the button clicked. All state is static to the process, so a recording affects every caller.
 */
#include "MessageBox.h"

#include <QMessageBox>
#include <QPushButton>

namespace orvane {

namespace {

bool g_recording = false;
QList<MessageBox::Shown> g_recorded;
QList<bool> g_answers;
MessageBox::ErrorHandler g_errorHandler;

QMessageBox::Icon toQt(MessageBox::Icon icon) {
    switch (icon) {
    case MessageBox::Icon::Information:
        return QMessageBox::Information;
    case MessageBox::Icon::Warning:
        return QMessageBox::Warning;
    case MessageBox::Icon::Critical:
        return QMessageBox::Critical;
    case MessageBox::Icon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

} // namespace

void MessageBox::show(QWidget* parent, const QString& text, const QString& title, Icon icon) {
    if (g_recording) {
        g_recorded.append({text, title, icon});
        return;
    }
    QMessageBox box(toQt(icon), title, text, QMessageBox::Ok, parent);
    box.exec();
}

void MessageBox::showError(QWidget* parent, const AppError& error, const QString& title, Icon icon) {
    // A copy, so that a handler that shows boxes of its own cannot be replaced under its feet.
    if (const ErrorHandler handler = g_errorHandler; handler && handler(parent, error))
        return;
    // Going through show() means that an error the handler left alone is recorded like any other
    // box.
    show(parent, errorBoxText(error), title, icon);
}

bool MessageBox::ask(QWidget* parent, const QString& text, const QString& title, const QString& yesText,
                     const QString& noText, Icon icon) {
    if (g_recording) {
        g_recorded.append({text, title, icon});
        // Answers are used in the order queued: after true and false are queued, a third question
        // gets false.
        return !g_answers.isEmpty() && g_answers.takeFirst();
    }
    QMessageBox box(toQt(icon), title, text, QMessageBox::NoButton, parent);
    QPushButton* yes = box.addButton(yesText, QMessageBox::AcceptRole);
    QPushButton* no = box.addButton(noText, QMessageBox::RejectRole);
    box.setDefaultButton(no);
    // Return and Escape both land on the second button, so only a deliberate choice of yes gives
    // true.
    box.setEscapeButton(no);
    box.exec();
    return box.clickedButton() == yes;
}

void MessageBox::queueAnswer(bool yes) {
    g_answers.append(yes);
}

void MessageBox::setErrorHandler(ErrorHandler handler) {
    g_errorHandler = std::move(handler);
}

void MessageBox::setRecording(bool on) {
    g_recording = on;
    // Both lists are emptied whether recording goes on or off, so answers must be queued after
    // this call.
    g_recorded.clear();
    g_answers.clear();
}

bool MessageBox::isRecording() {
    return g_recording;
}

QList<MessageBox::Shown> MessageBox::takeRecorded() {
    return std::exchange(g_recorded, {});
}

} // namespace orvane
