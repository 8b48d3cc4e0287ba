#pragma once

#include "Colours.h"

#include <QColor>
#include <QFont>

// The Store Performance charts' colours and type: the window's orange family and its blue, chosen so
// that the bars stay apart when printed in grey (orange ~64 %, pale orange ~84 %, blue ~33 % lightness).
namespace orvane::palette {

inline QColor orange() {
    return QColor(0xF0, 0x96, 0x1E);
}
inline QColor paleOrange() {
    return QColor(0xF9, 0xD5, 0xA5);
}
inline QColor darkOrange() {
    return QColor(0xB8, 0x6A, 0x0A);
}
// The window's own header blue, text grey and panel background, under the charts' names.
inline QColor blue() {
    return colours::headerBlue();
}
inline QColor text() {
    return colours::dark();
}
inline QColor gridLine() {
    return QColor(0xC8, 0xD6, 0xDE);
}
inline QColor panelBackground() {
    return colours::paleBlue();
}

// Calibri, as the rest of the window (Carlito stands in for it where Calibri is not installed).
inline QFont font(qreal points, bool bold = false) {
    QFont f(QStringLiteral("Calibri"));
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

} // namespace orvane::palette
