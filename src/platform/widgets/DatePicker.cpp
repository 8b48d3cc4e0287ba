/*
 * Sets up a date edit with a calendar popup and emits KeyDown before QDateEdit acts on the key.
 */
#include "DatePicker.h"

#include <QKeyEvent>

namespace orvane {

DatePicker::DatePicker(QWidget* parent) : QDateEdit(parent) {
    setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
    setCalendarPopup(true);
}

void DatePicker::keyPressEvent(QKeyEvent* event) {
    emit KeyDown(event->key(), event->modifiers());
    QDateEdit::keyPressEvent(event);
}

} // namespace orvane
