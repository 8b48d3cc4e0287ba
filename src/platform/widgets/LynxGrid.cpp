#include "LynxGrid.h"

#include "LynxGridDelegate.h"
#include "LynxGridFindBar.h"
#include "Twips.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <cmath>

namespace orvane {

namespace {

const char* const lynxGridStyle = R"(
QTableView { background-color: #E0E0E0; border: 1px solid #96BEF9; }
QHeaderView { background-color: #E0E0E0; }
QHeaderView::section { background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #EF971F, stop:1 #EF971F);
                       color: #FFFFFF; border: 0px; border-right: 1px solid #D8820E;
                       border-bottom: 1px solid #D8820E; padding: 0px 4px; }
QTableCornerButton::section { background-color: #EF971F; border: 0px; }
)";

} // namespace

LynxGrid::LynxGrid(QWidget* parent) : QTableView(parent), m_delegate(new LynxGridDelegate(this)) {
    setModel(&m_model);
    setItemDelegate(m_delegate);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSortingEnabled(false);
    setShowGrid(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setDragEnabled(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setStyleSheet(QString::fromLatin1(lynxGridStyle));

    QFont cellFont(QStringLiteral("Calibri"));
    cellFont.setPointSizeF(11.25);
    setFont(cellFont);
    QFont headerFont(QStringLiteral("Calibri"));
    headerFont.setPointSizeF(12);
    headerFont.setBold(true);

    QHeaderView* top = horizontalHeader();
    top->setFont(headerFont);
    top->setSectionsMovable(false);
    // A caption click sorts by its column (again: the other way); a caption's edge drags to widen it.
    top->setSectionsClickable(true);
    top->setSortIndicatorShown(false);
    top->setHighlightSections(false);
    top->setMinimumSectionSize(0);
    top->setSectionResizeMode(QHeaderView::Interactive);
    connect(top, &QHeaderView::sectionClicked, this, [this](int column) {
        const bool again = SortColumn() == column && SortOrder() == Qt::AscendingOrder;
        sortBy(column, again ? Qt::DescendingOrder : Qt::AscendingOrder);
    });
    top->setStretchLastSection(false);
    // A width the user drags stays until the next fill; the grid's own sizing does not count as one.
    top->viewport()->installEventFilter(this);
    connect(top, &QHeaderView::sectionResized, this, [this](int column, int, int size) {
        if (m_applyingWidths || !m_captionPressed || column >= ColumnCount() || !Column(column).visible)
            return;
        m_model.setColumnWidth(column, size / pixelsPerTwip());
        m_model.setColumnUserSized(column, true);
    });

    QHeaderView* side = verticalHeader();
    side->setFont(headerFont);
    side->setSectionsClickable(false);
    side->setHighlightSections(false);
    side->setMinimumSectionSize(1);
    side->setSectionResizeMode(QHeaderView::Fixed);
    side->setVisible(false);

    // The control starts with painting off; the window switches it on once the columns are in.
    viewport()->setUpdatesEnabled(false);
    applyRowLayout();
}

int LynxGrid::AddColumn(const QString& Caption, double Width, int Alignment, int DataType,
                        const QString& Format, const QString&, int, bool, int, bool bVisible, bool) {
    LynxGridColumn column;
    column.caption = Caption;
    column.width = std::max(0.0, Width);
    column.designedWidth = column.width;
    column.alignment = Alignment;
    column.dataType = DataType;
    column.format = Format;
    column.visible = bVisible;
    const int index = m_model.addColumn(column);
    setColumnHidden(index, !bVisible);
    applyColumnWidths();
    return index;
}

int LynxGrid::AddItem(const QString& vstrItem, int, bool, bool, bool, bool, long) {
    return m_model.addRow(vstrItem.split(QLatin1Char('\t')));
}

int LynxGrid::addRow(const QStringList& cells) {
    return m_model.addRow(cells);
}

int LynxGrid::addRow(std::span<const QByteArrayView> cells) {
    return m_model.addRow(cells);
}

int LynxGrid::addRow(const QStringList& cells, std::span<const double> exact) {
    return m_model.addRow(cells, exact);
}

int LynxGrid::resolveRow(int row) const {
    const int count = ItemCount();
    if (count == 0)
        return -1;
    if (row < 0) {
        const int current = Row();
        return current >= 0 ? current : 0;
    }
    return std::min(row, count - 1);
}

QString LynxGrid::CellText(int row, int column) const {
    const int resolved = resolveRow(row);
    if (resolved < 0 || column < 0 || column >= ColumnCount())
        return QString();
    return m_model.cellText(resolved, column);
}

void LynxGrid::setCellText(int row, int column, const QString& text) {
    const int resolved = resolveRow(row);
    if (resolved < 0 || column < 0 || column >= ColumnCount())
        return;
    m_model.setCellText(resolved, column, text);
}

void LynxGrid::sortBy(int column, Qt::SortOrder order) {
    if (m_rowsComing) {
        // Sorting the first rows alone would show an order the whole list does not have.
        m_sortWhenIn = column;
        m_sortOrderWhenIn = order;
        horizontalHeader()->setSortIndicatorShown(true);
        horizontalHeader()->setSortIndicator(column, order);
        showComingNote();
        return;
    }
    m_model.sortByColumn(column, order);
    horizontalHeader()->setSortIndicatorShown(true);
    horizontalHeader()->setSortIndicator(column, order);
}

void LynxGrid::setMarkedRows(int column, const QSet<QString>& texts) {
    m_model.setMarkedRows(column, texts);
    viewport()->update();
}

int LynxGrid::MarkedCount() const {
    int count = 0;
    for (int row = 0; row < ItemCount(); ++row)
        count += m_model.isMarked(row) ? 1 : 0;
    return count;
}

void LynxGrid::Clear() {
    ++m_ticket;
    endComing();
    m_model.clear();
    for (int i = 0; i < ColumnCount(); ++i)
        m_model.setColumnUserSized(i, false);
    if (m_redraw)
        viewport()->repaint();
    setRedraw(false);
}

void LynxGrid::setRedraw(bool on) {
    m_redraw = on;
    m_model.setLive(on);
    viewport()->setUpdatesEnabled(on);
    if (on) {
        // A reload ends the find; an open find bar applies its text to the new rows.
        if (m_findBar && m_findBar->isVisible()) {
            m_model.setFindText(m_findBar->textBox()->text());
            m_findBar->updateCount();
        }
        applyRowLayout();
        viewport()->update();
    }
}

void LynxGrid::Refresh() {
    applyRowLayout();
    if (m_redraw)
        viewport()->update();
}

int LynxGrid::Row() const {
    const QModelIndex current = currentIndex();
    return current.isValid() && current.row() < m_model.shownItems() ? current.row() : -1;
}

void LynxGrid::setMinVerticalOffset(int pixels) {
    m_minVerticalOffset = std::max(0, pixels);
    applyRowLayout();
}

void LynxGrid::setFindText(const QString& text) {
    m_model.setFindText(text);
    applyRowLayout();
}

void LynxGrid::moveEvent(QMoveEvent* event) {
    QTableView::moveEvent(event);
    if (m_findBar)
        m_findBar->place();
}

void LynxGrid::resizeEvent(QResizeEvent* event) {
    QTableView::resizeEvent(event);
    if (m_rowsComing)
        showComingNote();
    if (m_findBar)
        m_findBar->place();
}

bool LynxGrid::eventFilter(QObject* watched, QEvent* event) {
    if (watched == horizontalHeader()->viewport()) {
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)
            m_captionPressed = true;
        else if (event->type() == QEvent::MouseButtonRelease)
            m_captionPressed = false;
    }
    return QTableView::eventFilter(watched, event);
}

void LynxGrid::setGridLines(int lines) {
    m_gridLines = lines;
    viewport()->update();
}

void LynxGrid::setGridLineWidth(int pixels) {
    m_gridLineWidth = std::max(0, pixels);
    viewport()->update();
}

void LynxGrid::setTotalsLine(bool on) {
    m_model.setTotalsLine(on);
}

void LynxGrid::setRowNumbers(bool on) {
    m_rowNumbers = on;
    verticalHeader()->setVisible(on);
    applyRowLayout();
}

void LynxGrid::setWidthTwips(double width) {
    resize(twips(width), height());
}
void LynxGrid::setHeightTwips(double height) {
    resize(width(), twips(height));
}
double LynxGrid::WidthTwips() const {
    return pixelsToTwips(width());
}
double LynxGrid::HeightTwips() const {
    return pixelsToTwips(height());
}

double LynxGrid::cellAreaPixels() const {
    double area = width() - 2 * frameWidth();
    if (m_rowNumbers)
        area -= verticalHeader()->maximumWidth();
    const int rows = m_model.rowCount();
    const int rowsHeight = rows * verticalHeader()->defaultSectionSize();
    const int viewHeight = height() - 2 * frameWidth() - horizontalHeader()->sizeHint().height();
    if (rowsHeight > viewHeight)
        area -= style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    return std::max(0.0, area);
}

namespace {

// Rows looked at to tell a column of figures or dates from one of text: enough for a list whose cells all
// come from one rule, and cheap on every resize of a million-row grid.
constexpr int sampledRows = 200;

// Amounts, quantities, phone numbers, "dd-MM-yyyy" days and times: digits with their separators only.
bool isFigure(const QString& cell) {
    bool digit = false;
    for (const QChar c : cell) {
        if (c.isDigit())
            digit = true;
        else if (!c.isSpace() && !QStringView(u".,:/-+()%").contains(c))
            return false;
    }
    return digit;
}

} // namespace

bool LynxGrid::isTextColumn(int column) const {
    if (column < 0 || column >= ColumnCount())
        return false;
    const LynxGridColumn& c = Column(column);
    // Figures, dates and codes are centred or right-aligned in these lists; names, addresses and comments
    // read from the left.
    if (!c.visible || c.dataType != TypeText || (c.alignment & 3) != 0 ||
        c.format == LynxGridModel::figureFormat)
        return false;
    const int rows = std::min(m_model.shownItems(), sampledRows);
    bool anyCell = false;
    for (int r = 0; r < rows; ++r) {
        const QString cell = m_model.cellText(r, column).trimmed();
        if (cell.isEmpty())
            continue;
        if (!isFigure(cell))
            return true;
        anyCell = true;
    }
    // Before the first fill a left-aligned text column counts as text.
    return !anyCell;
}

int LynxGrid::neededPixels(int column) const {
    // The cells' inner margins are 4 pixels a side, plus a little for the grid line.
    const LynxGridColumn& c = Column(column);
    const QFontMetrics captions(horizontalHeader()->font());
    int widest = captions.horizontalAdvance(c.caption);
    if (!isTextColumn(column)) {
        const QFontMetrics cells = fontMetrics();
        const int rows = std::min(m_model.shownItems(), sampledRows);
        for (int r = 0; r < rows; ++r)
            widest = std::max(widest, cells.horizontalAdvance(m_model.cellText(r, column)));
        // The longest cell among every row, not only those sampled; a figure as wide as its length in
        // the widest digit, as another figure of that length may be.
        const QString longest = m_model.longestCell(column);
        widest = std::max(widest, cells.horizontalAdvance(longest));
        if (isFigure(longest))
            widest = std::max(widest, cells.horizontalAdvance(QString(longest.size(), u'0')));
        if (m_model.totalsLine()) {
            const QString total = m_model.totalText(column);
            widest = std::max({widest, captions.horizontalAdvance(total),
                               captions.horizontalAdvance(QString(total.size(), u'0'))});
        }
    }
    return widest + 10;
}

void LynxGrid::ColForceFit() {
    double designed = 0; // shown columns the fit sizes
    double textDesigned = 0;
    double userWidth = 0; // shown columns the user sized
    double fittedWidth = 0;
    std::vector<char> text(size_t(ColumnCount()), 0);
    for (int i = 0; i < ColumnCount(); ++i) {
        const LynxGridColumn& column = Column(i);
        if (!column.visible)
            continue;
        if (column.userSized) {
            userWidth += column.width;
            continue;
        }
        designed += column.designedWidth;
        fittedWidth += column.width;
        if (isTextColumn(i)) {
            text[size_t(i)] = 1;
            textDesigned += column.designedWidth;
        }
    }
    if (designed <= 0)
        return;
    const double room = cellAreaPixels() / pixelsPerTwip() - userWidth;
    // Once the user has widened a column, the others are not squeezed for it: the grid scrolls sideways,
    // as a spreadsheet does, until the room is there again.
    if (userWidth > 0 && room < std::min(designed, fittedWidth)) {
        applyColumnWidths();
        return;
    }
    // What no fit goes below: a figure, date or totals cell whole (its widest cell, the totals line
    // included), a text column its caption. A column designed hidden (width 0) stays so.
    std::vector<double> least(size_t(ColumnCount()), 0);
    double keptWidth = 0;
    for (int i = 0; i < ColumnCount(); ++i) {
        const LynxGridColumn& column = Column(i);
        if (!column.visible || column.userSized || column.designedWidth <= 0)
            continue;
        least[size_t(i)] = neededPixels(i) / pixelsPerTwip();
        if (!text[size_t(i)])
            keptWidth += std::max(column.designedWidth, least[size_t(i)]);
    }
    // Wider than designed, the extra goes to the text columns; figures keep their designed width or
    // what they need.
    const bool toText = textDesigned > 0 && room >= keptWidth + textDesigned;
    // Otherwise every column in proportion to its designed width, but none below its least: the text
    // columns give way (elided, with their tooltip) before a figure is cut, and when even the least widths
    // do not fit, the grid scrolls sideways.
    const auto widthAt = [&](int i, double factor) {
        const LynxGridColumn& column = Column(i);
        return std::max(column.designedWidth * factor, least[size_t(i)]);
    };
    const auto totalAt = [&](double factor) {
        double sum = 0;
        for (int i = 0; i < ColumnCount(); ++i)
            if (Column(i).visible && !Column(i).userSized)
                sum += widthAt(i, factor);
        return sum;
    };
    double factor = 0;
    if (!toText && totalAt(0) < room) {
        double low = 0;
        double high = std::max(1.0, room / designed);
        for (int step = 0; step < 40; ++step) {
            const double middle = (low + high) / 2;
            (totalAt(middle) <= room ? low : high) = middle;
        }
        factor = low;
    }
    const double textFactor = toText ? (room - keptWidth) / textDesigned : 0;
    for (int i = 0; i < ColumnCount(); ++i) {
        const LynxGridColumn& column = Column(i);
        if (!column.visible || column.userSized)
            continue;
        const size_t at = size_t(i);
        m_model.setColumnWidth(i, !toText         ? widthAt(i, factor)
                                  : text[at] != 0 ? column.designedWidth * textFactor
                                                  : std::max(column.designedWidth, least[at]));
    }
    applyColumnWidths();
}

void LynxGrid::applyColumnWidths() {
    // Rounded on the running edge, so that the pixel widths add up to the twips total exactly.
    const QScopedValueRollback applying(m_applyingWidths, true);
    const double perTwip = pixelsPerTwip();
    double edge = 0;
    for (int i = 0; i < ColumnCount(); ++i) {
        const LynxGridColumn& column = Column(i);
        if (!column.visible)
            continue;
        const double next = edge + column.width * perTwip;
        horizontalHeader()->resizeSection(i, static_cast<int>(std::lround(next) - std::lround(edge)));
        edge = next;
    }
}

void LynxGrid::applyRowLayout() {
    const int rowHeight = fontMetrics().height() + 2 * m_minVerticalOffset;
    verticalHeader()->setDefaultSectionSize(rowHeight);
    if (m_rowNumbers) {
        const QFontMetrics metrics(verticalHeader()->font());
        const QString widest = QString::number(std::max(99, ItemCount()));
        verticalHeader()->setFixedWidth(metrics.horizontalAdvance(widest) + 12);
    }
}

bool LynxGrid::isButtonCell(const QModelIndex& index) const {
    return index.isValid() && index.row() < m_model.shownItems() && index.column() < ColumnCount() &&
           Column(index.column()).dataType == TypeButton && Column(index.column()).visible &&
           !m_disabledButtons.contains(index.column());
}

void LynxGrid::setButtonColumnDisabled(int column, const QString& reason) {
    m_disabledButtons.insert(column, reason);
    viewport()->update();
}

void LynxGrid::setButtonTextColor(const QString& text, const QColor& color) {
    m_buttonTextColors.insert(text, color);
    viewport()->update();
}

void LynxGrid::mousePressEvent(QMouseEvent* event) {
    m_pressed = event->button() == Qt::LeftButton
                    ? QPersistentModelIndex(indexAt(event->position().toPoint()))
                    : QPersistentModelIndex();
    QTableView::mousePressEvent(event);
}

void LynxGrid::mouseReleaseEvent(QMouseEvent* event) {
    const QModelIndex released = indexAt(event->position().toPoint());
    const bool click = event->button() == Qt::LeftButton && released.isValid() && released == m_pressed;
    m_pressed = QPersistentModelIndex();
    QTableView::mouseReleaseEvent(event);
    if (click && isButtonCell(released))
        emit CellButtonClick(released.row(), released.column());
}

void LynxGrid::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Copy)) {
        event->accept();
        copySelection();
        return;
    }
    if (event->matches(QKeySequence::Find)) {
        event->accept();
        openFindBar();
        return;
    }
    if (event->key() == Qt::Key_Menu ||
        (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier)) {
        event->accept();
        const QRect cell = visualRect(currentIndex());
        const QPoint at = cell.isValid() ? cell.center() : QPoint(viewport()->width() / 3, 0);
        showContextMenu(viewport()->mapToGlobal(at));
        return;
    }
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier &&
        isButtonCell(currentIndex())) {
        event->accept();
        emit CellButtonClick(currentIndex().row(), currentIndex().column());
        return;
    }
    QTableView::keyPressEvent(event);
}

} // namespace orvane
