#include "MessageBox.h"

#include <QMessageBox>

namespace orvane {

namespace {

bool g_recording = false;
QList<MessageBox::Shown> g_recorded;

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
    show(parent, errorBoxText(error), title, icon);
}

void MessageBox::setRecording(bool on) {
    g_recording = on;
    g_recorded.clear();
}

bool MessageBox::isRecording() { return g_recording; }

QList<MessageBox::Shown> MessageBox::takeRecorded() { return std::exchange(g_recorded, {}); }

} // namespace orvane
