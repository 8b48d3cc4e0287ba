#pragma once

#include "platform/base/AppError.h"

#include <QList>
#include <QString>
#include <functional>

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

    static void show(QWidget* parent, const QString& text, const QString& title = QString(),
                     Icon icon = Icon::None);
    // The error box: "Error ", the number, a carriage return, a blank and the description.
    static void showError(QWidget* parent, const AppError& error, const QString& title = QString(),
                          Icon icon = Icon::Critical);

    // A question with two buttons; true when the first (yesText) is chosen. While recording, the answer
    // comes from queueAnswer() (none queued: the second button).
    static bool ask(QWidget* parent, const QString& text, const QString& title, const QString& yesText,
                    const QString& noText, Icon icon = Icon::Warning);
    static void queueAnswer(bool yes);

    // A window may answer some errors in a box of its own (a damaged file with its repair offer): the
    // handler returns true when it did, and the error box is then not shown. An empty handler removes it.
    using ErrorHandler = std::function<bool(QWidget* parent, const AppError& error)>;
    static void setErrorHandler(ErrorHandler handler);

    static void setRecording(bool on);
    static bool isRecording();
    static QList<Shown> takeRecorded();
};

} // namespace orvane
