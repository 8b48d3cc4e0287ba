#pragma once

#include <QRect>

namespace orvane {

// Layout values are twips (1/1440 inch); the screen's logical DPI turns them into pixels.
double pixelsPerTwip();
int twips(double value);
double pixelsToTwips(int pixels);
QRect twipsRect(double left, double top, double width, double height);

} // namespace orvane
