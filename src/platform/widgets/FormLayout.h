#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QLabel;
class QWidget;

namespace orvane {

// Building blocks of the windows' layouts; every position and size is in twips.
QFont calibri(double points, bool bold = false);
void placeTwips(QWidget* widget, double left, double top, double width, double height);
void moveTwips(QWidget* widget, double left, double top);
// A solid background that also shows on plain container widgets.
void setBackColor(QWidget* widget, const QColor& color);
void setForeColor(QWidget* widget, const QColor& color);
QColor backColorOf(const QWidget* widget);

// A label at left,top; a zero width makes it as large as its text. An invalid back colour is transparent.
QLabel* makeLabel(QWidget* parent, const QString& text, double left, double top, double width, double height,
                  const QFont& font, const QColor& fore = Qt::black, const QColor& back = QColor(),
                  Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop);

} // namespace orvane
