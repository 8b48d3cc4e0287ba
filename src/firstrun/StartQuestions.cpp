/*
 * Puts each start-up question in a message box without a parent window and returns the box's
 * answer unchanged; the two differ only in the button that carries on.
 */
#include "StartQuestions.h"

#include "platform/widgets/MessageBox.h"

#include <QCoreApplication>

namespace orvane {

bool askRepairAtStart(const QString& question) {
    return MessageBox::ask(nullptr, question, QCoreApplication::applicationName(),
                           QStringLiteral("Repair the local copy"), QStringLiteral("Quit"));
}

bool askOpenAnyway(const QString& question) {
    return MessageBox::ask(nullptr, question, QCoreApplication::applicationName(),
                           QStringLiteral("Open anyway"), QStringLiteral("Quit"));
}

} // namespace orvane
