/*
 * Converts between twips and pixels with one factor, taken from the primary screen on each call.
 */
#include "Twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>

namespace orvane {

double pixelsPerTwip() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInch() : 96.0;
    // At 96 dpi a pixel is 15 twips, so twips(1000) is 66.67, rounded to 67.
    return (dpi > 0 ? dpi : 96.0) / 1440.0;
}

int twips(double value) {
    return static_cast<int>(std::lround(value * pixelsPerTwip()));
}

double pixelsToTwips(int pixels) {
    return pixels / pixelsPerTwip();
}

QRect twipsRect(double left, double top, double width, double height) {
    return QRect(twips(left), twips(top), twips(width), twips(height));
}

} // namespace orvane
