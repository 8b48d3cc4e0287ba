/*
 * Paints the picture from plain shapes at fixed coordinates, with no image file. paintEvent()
 * fills the background, sets up one scale for the whole canvas and then calls the drawing
 * functions from back to front. They share the painter, and each sets the pen and brush it needs,
 * so none relies on what the one before left behind.
 */
#include "LoginPicture.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace orvane {

namespace {

const QColor blue(0x06, 0x69, 0xB3);
const QColor orange(0xEF, 0x97, 0x1F);
const QColor dark(0x40, 0x40, 0x40);
const QColor pale(0xEE, 0xF7, 0xFB);

// Later shapes cover earlier ones, so the body comes first, then the screen, then what is on it.
void drawPhone(QPainter& p) {
    p.setPen(Qt::NoPen);
    p.setBrush(dark);
    p.drawRoundedRect(QRectF(330, 90, 300, 560), 36, 36);
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(348, 140, 264, 450), 8, 8);
    p.setBrush(orange);
    p.drawRect(QRectF(348, 140, 264, 56));
    p.setBrush(QColor(0x60, 0x60, 0x60));
    p.drawRoundedRect(QRectF(440, 108, 80, 12), 6, 6);
    p.drawEllipse(QPointF(480, 620), 16, 16);
    // Order lines: a product square, two text strokes, an amount.
    for (int i = 0; i < 5; ++i) {
        // The rows start at 216, 288, 360, 432 and 504; the last ends at 564, inside the screen's
        // lower edge at 590.
        const double y = 216 + i * 72;
        p.setBrush(i % 2 ? QColor(0xD6, 0xE4, 0xFF) : QColor(0xFF, 0xE9, 0xDC));
        p.drawRoundedRect(QRectF(362, y, 236, 60), 6, 6);
        p.setBrush(i == 1 ? orange : blue);
        p.drawRoundedRect(QRectF(372, y + 10, 40, 40), 6, 6);
        p.setBrush(QColor(0x9A, 0x9A, 0x9A));
        // Each row's upper stroke is 8 shorter than the one above, from 110 down to 78, so the
        // lines look like different texts.
        p.drawRoundedRect(QRectF(424, y + 14, 110 - i * 8, 10), 5, 5);
        p.drawRoundedRect(QRectF(424, y + 34, 70, 8), 4, 4);
        p.setBrush(dark);
        p.drawRoundedRect(QRectF(548, y + 22, 38, 14), 5, 5);
    }
}

void drawBag(QPainter& p) {
    QPainterPath bag;
    bag.moveTo(640, 380);
    bag.lineTo(820, 380);
    bag.lineTo(850, 640);
    bag.lineTo(610, 640);
    bag.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(orange);
    p.drawPath(bag);
    p.setBrush(QColor(0xD8, 0x82, 0x0E));
    p.drawRect(QRectF(640, 380, 180, 24));
    p.setPen(QPen(dark, 14, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // Qt counts arc angles in sixteenths of a degree, so 180 * 16 is a half circle. It forms the
    // handle, whose ends at y 375 meet the bag's top edge at 380.
    p.drawArc(QRectF(680, 310, 100, 130), 0, 180 * 16);
    p.setPen(QPen(Qt::white, 10, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF({QPointF(690, 520), QPointF(720, 552), QPointF(776, 488)}));
}

void drawBubbles(QPainter& p) {
    p.setPen(Qt::NoPen);
    // The last value is the opacity out of 255, so the background gradient shows through the
    // circles.
    p.setBrush(QColor(0x06, 0x69, 0xB3, 40));
    p.drawEllipse(QPointF(480, 370), 330, 330);
    p.setBrush(QColor(0xEF, 0x97, 0x1F, 60));
    p.drawEllipse(QPointF(170, 170), 60, 60);
    p.drawEllipse(QPointF(860, 190), 36, 36);
    p.setBrush(QColor(0x06, 0x69, 0xB3, 70));
    p.drawEllipse(QPointF(190, 560), 44, 44);
    p.drawEllipse(QPointF(900, 610), 22, 22);
    // A bell for the notifications the panel sends.
    p.setBrush(blue);
    QPainterPath bell;
    bell.moveTo(170, 330);
    bell.cubicTo(170, 270, 250, 270, 250, 330);
    bell.lineTo(262, 392);
    bell.lineTo(158, 392);
    bell.closeSubpath();
    p.drawPath(bell);
    // Reaches from 388 to 416 and so overlaps the bell's lower edge at 392, which leaves only its
    // lower part showing.
    p.drawEllipse(QPointF(210, 402), 14, 14);
}

} // namespace

void LoginPicture::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient back(0, 0, 0, height());
    back.setColorAt(0, Qt::white);
    back.setColorAt(1, pale);
    p.fillRect(rect(), back);
    // Drawn on a 1000 x 740 canvas, scaled to the control and centred.
    const double scale = std::min(width() / 1000.0, height() / 740.0);
    // Moved before scaling, so that the offsets count in the control's own units.
    p.translate((width() - 1000 * scale) / 2, (height() - 740 * scale) / 2);
    p.scale(scale, scale);
    // The order sets the depth: the large circle lies behind the phone, and the bag overlaps the
    // phone's right edge.
    drawBubbles(p);
    drawPhone(p);
    drawBag(p);
}

} // namespace orvane
