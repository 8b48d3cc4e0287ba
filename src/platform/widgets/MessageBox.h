#pragma once

#include "platform/base/AppError.h"

#include <QList>
#include <QString>

class QWidget;

namespace orvane {

// Modal message boxes with an OK button. Tests switch on recording: boxes are then kept in a list and
// answered at once instead of waiting for a person.
class MessageBox {
public:
    enum class Icon { None, Information, Warning, Critical };

    struct Shown {
        QString text;
        QString title;
        Icon icon = Icon::None;
    };

    static void show(QWidget* parent, const QString& text, const QString& title = QString(), Icon icon = Icon::None);
    // The error box: "Error ", the number, a carriage return, a blank and the description.
    static void showError(QWidget* parent, const AppError& error, const QString& title = QString(),
                          Icon icon = Icon::Critical);

    static void setRecording(bool on);
    static bool isRecording();
    static QList<Shown> takeRecorded();
};

} // namespace orvane
