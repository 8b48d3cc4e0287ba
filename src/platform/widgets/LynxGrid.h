#pragma once

#include "LynxGridExport.h"
#include "LynxGridModel.h"

#include <QColor>
#include <QHash>
#include <QSet>
#include <QTableView>
#include <functional>

class QLabel;
class QMenu;

namespace orvane {

class LynxGridDelegate;
class LynxGridFindBar;

// The read-only list grid of the main window: columns with captions, widths in twips, alignment and type;
// rows of texts; an optional row-number column and totals line; button cells that raise CellButtonClick.
// Rows live in a packed store behind a virtual model, so a million rows stay cheap.
// Every grid hands its rows on: a context menu (right click, the menu key, Shift+F10) copies them (also
// Ctrl+C), exports them as CSV or as an Excel workbook, prints them or saves them as PDF, and opens a find
// bar (also Ctrl+F) that narrows the rows in view. Rows are numbered as they are in view.
class LynxGrid : public QTableView {
    Q_OBJECT
public:
    // Alignment: horizontal 0 left, 1 centred, 2 right, plus 4 for vertical centring.
    static constexpr int AlignLeft = 4;
    static constexpr int AlignCenter = 5;
    static constexpr int AlignRight = 6;
    // Data types.
    static constexpr int TypeText = 0;
    static constexpr int TypeNumber = 1;
    static constexpr int TypeDate = 2;
    static constexpr int TypeCheck = 3;
    static constexpr int TypeButton = 6;
    // GridLines.
    static constexpr int LinesNone = 0;
    static constexpr int LinesBoth = 1;
    static constexpr int LinesVertical = 2;
    static constexpr int LinesHorizontal = 3;

    explicit LynxGrid(QWidget* parent = nullptr);

    int AddColumn(const QString& Caption, double Width = 500, int Alignment = 4, int DataType = 0,
                  const QString& Format = QString(), const QString& InputFilter = QString(),
                  int ImageAlignment = 4, bool WordWrap = false, int index = 0, bool bVisible = true,
                  bool bLocked = false);
    int AddItem(const QString& vstrItem, int vRow = -1, bool vbRowChecked = false, bool vbMarkAsNew = false,
                bool vbRowLocked = false, bool vbRowVisible = true, long vRowData = 0);
    // One row from its cells as they are (a cell may hold a tab): AddItem without joining and splitting.
    int addRow(const QStringList& cells);
    // The same from UTF-8 cells, stored without a round trip through QString.
    int addRow(std::span<const QByteArrayView> cells);
    // Cells with the exact number behind each rounded number cell (NaN: read the text), for exact totals.
    int addRow(const QStringList& cells, std::span<const double> exact);
    QString CellText(int row, int column) const;
    void setCellText(int row, int column, const QString& text);
    void Clear();
    void setRedraw(bool on);
    bool Redraw() const { return m_redraw; }
    void Refresh();
    // Fits the columns to the grid's width. Narrower than designed, every shown column shrinks in
    // proportion, but a column of figures, dates or buttons never below its widest cell and its total, and a
    // text column never below its caption (its cells elide, with a tooltip); when even that does not fit,
    // the grid scrolls sideways. Wider, the extra goes to the text columns (in proportion to their designed
    // widths) and the other columns keep theirs. A column sized by dragging its caption's edge keeps
    // that width until the next fill (Clear).
    void ColForceFit();
    // True for a shown, left-aligned text column whose loaded cells are not all figures or dates: the
    // columns that take a wider grid's extra width.
    bool isTextColumn(int column) const;
    // Rows in view (every row unless the find bar narrows them) and every row.
    int ItemCount() const { return m_model.isFiltered() ? m_model.shownItems() : m_model.itemCount(); }
    int AllItemCount() const { return m_model.itemCount(); }
    // A staged load: the rows added so far are the first of a longer list whose rest comes as one block
    // (takeRows). Until then a line over the rows says so, a caption click's sort waits for the rest, and
    // what takes every row (copy all, export, print, find) is off. Returns the load's ticket; Clear() ends
    // the wait and makes the ticket stale.
    int expectRows();
    // True while the rest of a staged load is on its way.
    bool rowsComing() const { return m_rowsComing; }
    // The rest of the load that `ticket` announced: every row replaced by the block's (made for
    // numberColumns()), the row in view and the current row kept, a sort chosen meanwhile applied, an
    // open find bar's text found again. False, and nothing changed, for a stale ticket.
    bool takeRows(int ticket, GridRowBlock&& block);
    // The rest will not come (its reading failed): the rows shown stay, the wait ends.
    void rowsNotComing(int ticket);
    std::vector<bool> numberColumns() const { return m_model.numberColumns(); }
    // The line shown over the rows while the rest are on their way (null when none).
    QLabel* comingNote() const { return m_comingNote; }
    // The texts of a row in view, one per column.
    QStringList RowTexts(int row) const { return m_model.rowTexts(row); }
    int Row() const;
    void setMinVerticalOffset(int pixels);
    int MinVerticalOffset() const { return m_minVerticalOffset; }
    void setGridLines(int lines);
    int GridLines() const { return m_gridLines; }
    void setGridLineWidth(int pixels);
    int GridLineWidth() const { return m_gridLineWidth; }

    // Orders the rows in view by a column, as a click on its caption does; a load ends it.
    void sortBy(int column, Qt::SortOrder order);
    // -1: the rows as loaded; while rows are coming, the sort that waits for them.
    int SortColumn() const { return m_sortWhenIn >= 0 ? m_sortWhenIn : m_model.sortColumn(); }
    Qt::SortOrder SortOrder() const { return m_sortWhenIn >= 0 ? m_sortOrderWhenIn : m_model.sortOrder(); }

    // Rows whose cell in `column` holds one of `texts` stand out (a ground of their own) through every
    // load, until the marks are set again; an empty set marks none.
    void setMarkedRows(int column, const QSet<QString>& texts);
    bool IsRowMarked(int row) const { return m_model.isMarked(row); }
    int MarkedCount() const; // rows in view that are marked
    static QColor backColorMarked() { return QColor(0xFF, 0xE0, 0x6B); }

    // Design-time settings.
    void setTotalsLine(bool on);
    bool TotalsLine() const { return m_model.totalsLine(); }
    void setRowNumbers(bool on);
    bool RowNumbers() const { return m_rowNumbers; }

    // Size of the control in twips.
    void setWidthTwips(double width);
    void setHeightTwips(double height);
    double WidthTwips() const;
    double HeightTwips() const;

    // Columns as the grid holds them (widths in twips) and the totals line's texts.
    int ColumnCount() const { return static_cast<int>(m_model.columns().size()); }
    const LynxGridColumn& Column(int column) const { return m_model.columns().at(column); }
    QString TotalText(int column) const { return m_model.totalText(column); }
    // Pixel rectangle of a cell in the viewport (for tests and tools).
    QRect cellRect(int row, int column) const { return visualRect(model()->index(row, column)); }
    qsizetype bytesUsed() const { return m_model.bytesUsed(); }

    // A button column drawn disabled: its cells take no click or key and say why in their tooltip.
    void setButtonColumnDisabled(int column, const QString& reason);
    QString disabledButtonReason(int column) const { return m_disabledButtons.value(column); }
    // Button cells that hold `text` draw it in `color`, so a state reads in words and colour.
    void setButtonTextColor(const QString& text, const QColor& color);
    QColor buttonTextColor(const QString& text) const { return m_buttonTextColors.value(text, Qt::black); }

    // Title, store and date range for copies, files and printouts, asked for when one is made.
    void setExportInfoProvider(std::function<LynxGridExportInfo()> provider);
    LynxGridExportInfo ExportInfo() const;

    // Narrows the rows in view to those whose shown cells contain text (case and accents ignored); an
    // empty text shows every row. The find bar calls it as the text is typed.
    void setFindText(const QString& text);
    QString FindText() const { return m_model.findText(); }
    // The find bar, made when first opened (null before).
    LynxGridFindBar* findBar() const { return m_findBar; }

    // The context menu's work; each may be called directly.
    QMenu* createContextMenu();
    void copySelection();
    void copyAll();
    void exportCsv();
    void exportXlsx();
    void printRows();
    void savePdf();
    void openFindBar();
    // The files themselves, written to a temporary file beside path and renamed at the end (AtomicFile):
    // false when progress stopped the work or the file could not be written (a message box names it and
    // says why); either way nothing is left behind and an earlier file of that name stays as it was.
    bool writeCsvFile(const QString& path, const WorkProgressFn& progress = {});
    bool writeXlsxFile(const QString& path, const WorkProgressFn& progress = {});
    bool writePdfFile(const QString& path, const WorkProgressFn& progress = {});

    // Colours of the grids (shared design).
    static QColor backColor() { return QColor(0xFF, 0xE9, 0xDC); }
    static QColor backColorEvenRows() { return QColor(0xD6, 0xE4, 0xFF); }
    static QColor backColorBkg() { return QColor(0xE0, 0xE0, 0xE0); }
    static QColor backColorSel() { return QColor(0x3E, 0xB3, 0xDF); }
    static QColor foreColorSel() { return Qt::white; }
    static QColor foreColorHdr() { return Qt::white; }
    static QColor gridColor() { return QColor(0x96, 0xBE, 0xF9); }
    static QColor focusRectColor() { return QColor(0xFE, 0xFF, 0x96); }
    static QColor themeColor() { return QColor(0xEF, 0x97, 0x1F); }

signals:
    void CellButtonClick(int row, int column);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showContextMenu(const QPoint& globalPos);
    void reportUnwritable(const QString& path, const QString& reason);
    void tellSaved(const QString& path);
    // Writes a file through `write` beside the target and renames it at the end, so a cancelled or failed
    // export leaves nothing; says why a failure failed (not a cancel): `write` may set the reason, else the
    // file's own error says it. True once the file is in place.
    using FileWriter = std::function<WorkOutcome(QIODevice& file, QString& reason)>;
    bool saveFile(const QString& path, const FileWriter& write);
    int resolveRow(int row) const;
    bool isButtonCell(const QModelIndex& index) const;
    void applyColumnWidths();
    // Pixels a column needs so that no figure is cut: its caption, and for a column of figures, dates or
    // codes also its widest cell and its total.
    int neededPixels(int column) const;
    void applyRowLayout();
    double cellAreaPixels() const;
    void showComingNote();
    void endComing();

    LynxGridModel m_model;
    LynxGridDelegate* m_delegate;
    LynxGridFindBar* m_findBar = nullptr;
    std::function<LynxGridExportInfo()> m_exportInfo;
    QHash<int, QString> m_disabledButtons;
    QHash<QString, QColor> m_buttonTextColors;
    QPersistentModelIndex m_pressed;
    bool m_redraw = false;
    bool m_applyingWidths = false; // the grid itself is sizing the sections
    bool m_captionPressed = false; // a mouse button is down on the captions
    bool m_rowNumbers = false;
    bool m_rowsComing = false;
    int m_ticket = 0;
    int m_sortWhenIn = -1;
    Qt::SortOrder m_sortOrderWhenIn = Qt::AscendingOrder;
    QLabel* m_comingNote = nullptr;
    int m_minVerticalOffset = 1;
    int m_gridLines = LinesBoth;
    int m_gridLineWidth = 1;
};

} // namespace orvane
