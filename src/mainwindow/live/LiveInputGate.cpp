/*
 * Filters the events of the whole application for as long as the object lives, and holds back
 * input meant for the window's controls that are not on the open list. A held press also calls the
 * stop function and shows a tip, while other held input is dropped silently. The stop function
 * only asks: the work ends later, and the creator then destroys the gate and reads closeAsked()
 * before that.
 */
#include "LiveInputGate.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QToolTip>
#include <QWindow>

namespace orvane {

namespace {

bool isPress(QEvent::Type type) {
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TabletPress:
        return true;
    default:
        return false;
    }
}

// Wider than isPress(): these events are held too, but do not stop the work. ShortcutOverride
// belongs here because Qt sends it ahead of the KeyPress, and one key should not count as two
// presses.
bool isInput(QEvent::Type type) {
    switch (type) {
    case QEvent::MouseButtonRelease:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Wheel:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletRelease:
        return true;
    default:
        return isPress(type);
    }
}

// Typing into a box changes nothing outside it, so it goes on; Enter may ask a box to act, so it waits.
bool isTyping(QWidget* widget, QEvent* event) {
    // Releases are treated like presses, so a box that got a key going down also gets it coming
    // up.
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
        return false;
    return qobject_cast<QLineEdit*>(widget) || qobject_cast<QPlainTextEdit*>(widget) ||
           qobject_cast<QAbstractSpinBox*>(widget);
}

// Shift, Ctrl, Alt or Meta alone start a shortcut; only the shortcut itself acts.
bool isModifierAlone(QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta ||
           key == Qt::Key_AltGr;
}

} // namespace

LiveInputGate::LiveInputGate(QWidget* window, const QList<QWidget*>& open, std::function<void()> stop)
    : m_window(window), m_stop(std::move(stop)) {
    for (QWidget* widget : open)
        m_open.append(widget);
    qApp->installEventFilter(this);
}

LiveInputGate::~LiveInputGate() {
    qApp->removeEventFilter(this);
}

bool LiveInputGate::reachesOpenWidget(QWidget* widget) const {
    // Climbs through the parents because input arrives at the innermost widget: a click in an open
    // grid reaches its viewport, whose parent is the grid.
    for (QWidget* at = widget; at; at = at->parentWidget())
        if (m_open.contains(at))
            return true;
    return false;
}

bool LiveInputGate::eventFilter(QObject* watched, QEvent* event) {
    if (!m_window)
        return QObject::eventFilter(watched, event);
    if (event->type() == QEvent::Close && watched == m_window) {
        // The close is refused for now and remembered, since the work still uses the window.
        // Whoever made the gate closes the window once the gate is gone.
        event->ignore();
        m_closeAsked = true;
        m_stop();
        return true;
    }
    auto* widget = qobject_cast<QWidget*>(watched);
    // Only the window's own controls are held; its native window hands input on to them.
    if (!isInput(event->type()) || !widget || widget->window() != m_window || reachesOpenWidget(widget) ||
        isTyping(widget, event))
        return QObject::eventFilter(watched, event);
    if (isPress(event->type()) && !isModifierAlone(event)) {
        m_stop();
        // Key and touch events show the tip at the middle of the control; a mouse press shows it
        // at the pointer.
        QPoint at = widget->mapToGlobal(widget->rect().center());
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)
            at = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
        QToolTip::showText(at,
                           tr("The orders were being brought up to date; that has stopped so that you can go "
                              "on. Click again."),
                           widget);
    }
    return true;
}

} // namespace orvane
