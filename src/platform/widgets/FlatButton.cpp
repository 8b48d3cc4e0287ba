#include "FlatButton.h"

#include <QKeyEvent>
#include <QPainter>
#include <QShortcutEvent>

namespace orvane {

FlatButton::FlatButton(const QString& caption, QWidget* parent) : QAbstractButton(parent) {
    setText(caption);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
}

void FlatButton::setBackColor(const QColor& color) {
    m_back = color;
    update();
}

void FlatButton::setForeColor(const QColor& color) {
    m_fore = color;
    update();
}

void FlatButton::setForeColorHover(const QColor& color) {
    m_hoverFore = color;
    update();
}

QSize FlatButton::sizeHint() const {
    const QSize text = fontMetrics().size(Qt::TextShowMnemonic, this->text());
    return text + QSize(16, 10);
}

bool FlatButton::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::HoverEnter:
        m_hovered = true;
        update();
        break;
    case QEvent::HoverLeave:
        m_hovered = false;
        update();
        break;
    case QEvent::Shortcut:
        // A unique access key clicks at once (the base class would hold the button down for a moment first);
        // one shared by several buttons only moves the focus among them.
        if (isEnabled()) {
            setFocus(Qt::ShortcutFocusReason);
            if (!static_cast<QShortcutEvent*>(event)->isAmbiguous())
                click();
        }
        return true;
    default:
        break;
    }
    return QAbstractButton::event(event);
}

void FlatButton::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->ignore();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void FlatButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QColor back = m_back;
    // Hovered or held: a shade of the background, so the colours set by the window stay recognisable.
    if (isDown())
        back = back.darker(115);
    else if (m_hovered)
        back = back.lightness() > 200 ? back.darker(106) : back.lighter(118);
    painter.fillRect(rect(), back);
    painter.setPen(m_hovered ? m_hoverFore : m_fore);
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextShowMnemonic | Qt::TextSingleLine, text());
    if (hasFocus()) {
        painter.setPen(QPen(m_hovered ? m_hoverFore : m_fore, 1, Qt::DotLine));
        painter.drawRect(rect().adjusted(2, 2, -3, -3));
    }
}

} // namespace orvane
