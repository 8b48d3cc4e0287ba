/*
 * Builds the parts that panels have in common: grids, headings, text boxes and the note lines
 * under or inside a grid, and turns column descriptions into grid columns. Every widget gets a Qt
 * parent that deletes it, so the returned pointers don't own anything. A grid is made first, then
 * given its columns by addColumns, then fitted by finishColumns.
 */
#include "PanelParts.h"

#include "mainwindow/Colours.h"
#include "platform/widgets/FormLayout.h"
#include "platform/widgets/LynxGrid.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace orvane {

// The object name matters later: lineInEmptyGrid builds the name of its own label from it.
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

// Follows the grid's geometry with the line under it.
class UnderGrid : public QObject {
public:
    // The line is the parent, so this object goes with it and Qt then drops the event filter. The
    // first place() is needed because the grid already has its position and may not move again.
    UnderGrid(QLabel* line, LynxGrid* grid) : QObject(line), m_line(line), m_grid(grid) {
        grid->installEventFilter(this);
        place();
    }
    // Returns false so that the grid still gets its own resize and move events.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_grid && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
            place();
        return false;
    }

private:
    // The line and the grid must share a parent, as geometry() is in the parent's coordinates.
    // QRect::bottom() is the last row inside the grid: with top 10 and height 100 it is 109, so
    // the line starts at 115 and leaves five pixels free.
    void place() {
        const QRect g = m_grid->geometry();
        m_line->setGeometry(g.left(), g.bottom() + 6, g.width(), m_line->sizeHint().height());
    }
    QLabel* m_line;
    LynxGrid* m_grid;
};

} // namespace

QLabel* lineUnderGrid(QWidget* parent, LynxGrid* grid, const QString& name) {
    auto* line = new QLabel(parent);
    line->setObjectName(name);
    line->setFont(calibri(11.25, true));
    line->setTextFormat(Qt::PlainText);
    line->setIndent(8);
    setForeColor(line, colours::dark());
    // Created after the font is set, since it measures the line's height at once. The line owns
    // it, so no pointer is kept.
    new UnderGrid(line, grid);
    return line;
}

// The label lies in the viewport, over the area of the rows, and stays visible until the caller
// hides it. Call it once per grid, because a widget takes only one layout. For a grid named Grid1
// the label is Grid1Empty.
QLabel* lineInEmptyGrid(LynxGrid* grid, const QString& text) {
    auto* line = new QLabel(text, grid->viewport());
    line->setObjectName(grid->objectName() + QStringLiteral("Empty"));
    line->setWordWrap(true);
    line->setMargin(12);
    line->setFont(calibri(11.25, true));
    setForeColor(line, colours::dark());
    auto* layout = new QVBoxLayout(grid->viewport());
    layout->addWidget(line, 0, Qt::AlignTop);
    layout->addStretch();
    return line;
}

QString noDeletionReason() {
    return QStringLiteral("The store service offers no deletion, so nothing can be deleted from the panel.");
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

// A Figure column counts as text here, although addColumns gives it a number format; Number and
// Amount are the numeric ones.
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

// Captions are zero-terminated UTF-16. Only Amount and Figure columns get a format, and hidden
// columns are added too, marked as not visible, rather than skipped.
void addColumns(LynxGrid& grid, GridColumns columns) {
    for (const GridColumn& c : columns)
        grid.AddColumn(QString::fromUtf16(c.caption), c.width, alignmentOf(c.align), typeOf(c.type),
                       c.type == GridColumn::Type::Amount   ? QString(LynxGridModel::amountFormat)
                       : c.type == GridColumn::Type::Figure ? QString(LynxGridModel::figureFormat)
                                                            : QString(),
                       QString(), 4, false, 0, c.visible);
}

// Call after addColumns, since the fit works on the columns already there.
void finishColumns(LynxGrid& grid) {
    grid.ColForceFit();
    grid.setMinVerticalOffset(2);
    grid.setRedraw(true);
}

} // namespace orvane
