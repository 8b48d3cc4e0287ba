#pragma once

#include "platform/widgets/MessageBox.h"

#include <functional>

class QWidget;

namespace orvane {

// How a procedure's failure is told: the box's title and icon.
struct ErrorBoxStyle {
    QString title;
    MessageBox::Icon icon = MessageBox::Icon::None;
    // Said instead of the error box when the owner cancelled the request; empty: the error box.
    QString cancelledText = QString();
};

// The sales views' box: the program's title, no icon.
ErrorBoxStyle viewErrorBox();
// The downloads' box: no title, the information icon; a cancel is told as such, not as an error.
ErrorBoxStyle downloadErrorBox();
// The store management and notification boxes: the program's title, the information icon.
ErrorBoxStyle manageErrorBox();

// Runs the procedure; any failure is shown in one error box and false returned. A refusal by status is
// told as it is, since no error of ours lies behind it; a failure that is no AppError (memory exhausted)
// still reaches the user as an error box.
bool withErrorBox(QWidget* parent, const ErrorBoxStyle& style, const std::function<void()>& procedure);

} // namespace orvane
