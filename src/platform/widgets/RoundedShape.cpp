/*
 * Paints an antialiased rounded rectangle over the whole widget and lets mouse events pass through
 * to what lies beneath.
 */
#include "RoundedShape.h"

#include <QPainter>

namespace orvane {

RoundedShape::RoundedShape(const QColor& fill, const QColor& border, QWidget* parent)
    : QWidget(parent), m_fill(fill), m_border(border) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void RoundedShape::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(m_border);
    painter.setBrush(m_fill);
    // The corners follow the shorter side: 200 by 50 pixels gives a radius of 5.
    const double radius = std::min(width(), height()) / 10.0;
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
}

} // namespace orvane
