/*
 * Paints the text with carriage returns as newlines, replacing "\r\n" first so that a pair gives
 * one break.
 */
#include "LineBreakLabel.h"

#include <QPainter>

namespace orvane {

void LineBreakLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QString shown = text();
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    painter.setPen(palette().color(foregroundRole()));
    painter.drawText(contentsRect(), int(alignment()), shown);
}

} // namespace orvane
