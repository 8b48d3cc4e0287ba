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

// A line of text kept just under a grid, as wide as the grid, wherever the window moves or sizes it.
QLabel* lineUnderGrid(QWidget* parent, LynxGrid* grid, const QString& name);
// A line shown inside a grid that holds no rows (under its captions), e.g. why it stays empty.
QLabel* lineInEmptyGrid(LynxGrid* grid, const QString& text);
// Why a Delete button does nothing.
QString noDeletionReason();

// A grid's columns as a list declares them.
void addColumns(LynxGrid& grid, GridColumns columns);
// The common end of a grid's setup: fit, row spacing, painting on.
void finishColumns(LynxGrid& grid);

} // namespace orvane
