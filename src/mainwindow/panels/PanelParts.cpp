#include "PanelParts.h"

#include "mainwindow/Colours.h"
#include "platform/widgets/FormLayout.h"
#include "platform/widgets/LynxGrid.h"

#include <QLabel>
#include <QLineEdit>

namespace orvane {

LynxGrid* makeGrid(QWidget* parent, double left, double top, double width, double height,
                   const QString& name) {
    auto* grid = new LynxGrid(parent);
    grid->setObjectName(name);
    placeTwips(grid, left, top, width, height);
    return grid;
}

QLabel* headingLabel(QWidget* parent, const QString& text, double left, double top, double width,
                     double height, double points) {
    return makeLabel(parent, text, left, top, width, height, calibri(points), colours::white(),
                     colours::orange(), Qt::AlignHCenter | Qt::AlignTop);
}

QLineEdit* makeTextBox(QWidget* parent, double left, double top, double width, double height,
                       const QFont& font) {
    auto* box = new QLineEdit(parent);
    box->setFont(font);
    placeTwips(box, left, top, width, height);
    return box;
}

namespace {

int alignmentOf(GridColumn::Align align) {
    switch (align) {
    case GridColumn::Align::Center:
        return LynxGrid::AlignCenter;
    case GridColumn::Align::Right:
        return LynxGrid::AlignRight;
    case GridColumn::Align::Left:
        break;
    }
    return LynxGrid::AlignLeft;
}

int typeOf(GridColumn::Type type) {
    switch (type) {
    case GridColumn::Type::Number:
    case GridColumn::Type::Amount:
        return LynxGrid::TypeNumber;
    case GridColumn::Type::Button:
        return LynxGrid::TypeButton;
    case GridColumn::Type::Figure:
    case GridColumn::Type::Text:
        break;
    }
    return LynxGrid::TypeText;
}

} // namespace

void addColumns(LynxGrid& grid, GridColumns columns) {
    for (const GridColumn& c : columns)
        grid.AddColumn(QString::fromUtf16(c.caption), c.width, alignmentOf(c.align), typeOf(c.type),
                       c.type == GridColumn::Type::Amount   ? QString(LynxGridModel::amountFormat)
                       : c.type == GridColumn::Type::Figure ? QString(LynxGridModel::figureFormat)
                                                            : QString(),
                       QString(), 4, false, 0, c.visible);
}

void finishColumns(LynxGrid& grid) {
    grid.ColForceFit();
    grid.setMinVerticalOffset(2);
    grid.setRedraw(true);
}

} // namespace orvane
