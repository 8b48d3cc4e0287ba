#pragma once

#include <QColor>

namespace orvane::colours {

inline QColor white() {
    return QColor(0xFF, 0xFF, 0xFF);
}
inline QColor grey() {
    return QColor(0x80, 0x80, 0x80);
}
inline QColor dark() {
    return QColor(0x40, 0x40, 0x40);
}
inline QColor orange() {
    return QColor(0xEF, 0x97, 0x1F);
}
inline QColor clockOrange() {
    return QColor(0xE7, 0x87, 0x12);
}
inline QColor paleBlue() {
    return QColor(0xEE, 0xF7, 0xFB);
}
// Text that must catch the eye on the pale blue header: out-of-date figures.
inline QColor warningRed() {
    return QColor(0xC0, 0x00, 0x00);
}
// A state that is on, beside warningRed for off.
inline QColor activeGreen() {
    return QColor(0x1B, 0x6E, 0x2E);
}
inline QColor headerBlue() {
    return QColor(0x06, 0x69, 0xB3);
}

} // namespace orvane::colours
