#pragma once

#include "views/GridColumn.h"

#include <QFont>
#include <QString>

class QLabel;
class QLineEdit;
class QWidget;

namespace orvane {

class LynxGrid;

// A grid named `name` at a place in twips.
LynxGrid* makeGrid(QWidget* parent, double left, double top, double width, double height,
                   const QString& name);
// A panel's heading: white text on orange, centred at the top.
QLabel* headingLabel(QWidget* parent, const QString& text, double left, double top, double width,
                     double height, double points);
QLineEdit* makeTextBox(QWidget* parent, double left, double top, double width, double height,
                       const QFont& font);
// Gives a widget the name the window knows it by.
template <typename W> W* named(W* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// A grid's columns as a list declares them.
void addColumns(LynxGrid& grid, GridColumns columns);
// The common end of a grid's setup: fit, row spacing, painting on.
void finishColumns(LynxGrid& grid);

} // namespace orvane
