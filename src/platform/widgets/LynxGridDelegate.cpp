/*
 * Draws grid cells by hand and answers their tooltips, working from the model's roles for a cell
 * and from the grid's colours, line settings and disabled-button reasons. paint() works in layers,
 * background, button, text, grid lines and then focus rectangle, so a later layer covers an
 * earlier one. helpEvent() allows for the same text margins as paint() when it judges whether a
 * text was cut.
 */
#include "LynxGridDelegate.h"

#include "LynxGrid.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

namespace orvane {

LynxGridDelegate::LynxGridDelegate(LynxGrid* grid) : QStyledItemDelegate(grid), m_grid(grid) {}

void LynxGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    const bool totals = index.data(LynxGridModel::TotalsRole).toBool();
    // The totals line is never drawn as selected, and its header colours also win over the marked
    // background.
    const bool selected = !totals && (option.state & QStyle::State_Selected);
    const QRect r = option.rect;
    painter->save();

    // Row indexes start at 0, so the "even" colour goes to indexes 1, 3 and 5, the second, fourth
    // and sixth rows on screen.
    QColor back = index.row() % 2 ? LynxGrid::backColorEvenRows() : LynxGrid::backColor();
    QColor fore = Qt::black;
    if (totals) {
        back = LynxGrid::themeColor();
        fore = LynxGrid::foreColorHdr();
    } else if (selected) {
        back = LynxGrid::backColorSel();
        fore = LynxGrid::foreColorSel();
    } else if (index.data(LynxGridModel::MarkedRole).toBool()) {
        back = LynxGrid::backColorMarked();
    }
    painter->fillRect(r, back);

    QRect textRect = r.adjusted(4, 0, -4, 0);
    const QString text = index.data(Qt::DisplayRole).toString();
    if (index.data(LynxGridModel::ButtonRole).toBool()) {
        const bool disabled = !m_grid->disabledButtonReason(index.column()).isEmpty();
        // drawRect() with a one-pixel pen reaches one pixel past the rectangle's width and height,
        // hence -3 against 2. In a cell spanning x 0 to 99 the outline runs from 2 to 97, which
        // leaves two pixels free on both sides.
        const QRect button = r.adjusted(2, 2, -3, -3);
        painter->fillRect(button, disabled ? QColor(0xE6, 0xE6, 0xE6) : QColor(0xF4, 0xF4, 0xF4));
        painter->setPen(disabled ? QColor(0xC8, 0xC8, 0xC8) : QColor(0xA0, 0xA0, 0xA0));
        painter->drawRect(button);
        fore = disabled ? QColor(0x76, 0x76, 0x76) : m_grid->buttonTextColor(text);
        textRect = button;
    }

    // The font has to be set before the text is elided, because painter->fontMetrics() measures
    // with the painter's current font.
    painter->setFont(totals ? m_grid->horizontalHeader()->font() : option.font);
    painter->setPen(fore);
    const auto alignment = Qt::Alignment(index.data(Qt::TextAlignmentRole).toInt());
    painter->drawText(textRect, int(alignment) | Qt::TextSingleLine,
                      painter->fontMetrics().elidedText(text, Qt::ElideRight, textRect.width()));

    const int width = m_grid->GridLineWidth();
    const int lines = m_grid->GridLines();
    if (width > 0 && lines != LynxGrid::LinesNone) {
        if (lines == LynxGrid::LinesBoth || lines == LynxGrid::LinesVertical)
            painter->fillRect(QRect(r.right() - width + 1, r.top(), width, r.height()),
                              LynxGrid::gridColor());
        if (lines == LynxGrid::LinesBoth || lines == LynxGrid::LinesHorizontal)
            painter->fillRect(QRect(r.left(), r.bottom() - width + 1, r.width(), width),
                              LynxGrid::gridColor());
    }

    if (!totals && m_grid->hasFocus() && m_grid->currentIndex() == index) {
        painter->setPen(QPen(LynxGrid::focusRectColor(), 1, Qt::DotLine));
        painter->drawRect(r.adjusted(0, 0, -1, -1));
    }
    painter->restore();
}

// The width is a fixed 40 whatever the text; only the height follows the font and the grid's
// vertical offset.
QSize LynxGridDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return QSize(40, option.fontMetrics.height() + 2 * m_grid->MinVerticalOffset());
}

bool LynxGridDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                 const QStyleOptionViewItem& option, const QModelIndex& index) {
    if (event == nullptr || event->type() != QEvent::ToolTip || !index.isValid())
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    // A button that does nothing says why.
    if (const QString reason = m_grid->disabledButtonReason(index.column());
        !reason.isEmpty() && index.data(LynxGridModel::ButtonRole).toBool()) {
        QToolTip::showText(event->globalPos(), reason, view, option.rect);
        return true;
    }
    // Reached also by a button cell without a reason, which then gets the same cut-text check as a
    // plain cell.
    const QString text = index.data(Qt::DisplayRole).toString();
    // A few pixels stand for the cell's inner margins.
    if (!text.isEmpty() && option.fontMetrics.horizontalAdvance(text) + 8 > option.rect.width()) {
        QToolTip::showText(event->globalPos(), text, view, option.rect);
        return true;
    }
    // The text fits, so a tip left over from a neighbouring cell is taken down.
    QToolTip::hideText();
    event->ignore();
    return true;
}

} // namespace orvane
