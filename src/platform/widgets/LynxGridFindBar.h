#pragma once

#include <QFrame>

class QLabel;
class QLineEdit;
class QToolButton;

namespace orvane {

class LynxGrid;

// The small bar under a grid that narrows its rows to those holding a text: a box, "n of m rows" and a
// close button. It sits just below the grid in the grid's parent and follows the grid when it moves.
class LynxGridFindBar : public QFrame {
    Q_OBJECT
public:
    explicit LynxGridFindBar(LynxGrid* grid);

    // Shows the bar and puts the focus in its box.
    void open();
    // Hides the bar, shows every row again and gives the focus back to the grid.
    void close();
    // Follows the grid's place and size.
    void place();
    void updateCount();

    QLineEdit* textBox() const { return m_text; }
    QLabel* countLabel() const { return m_count; }
    QToolButton* closeButton() const { return m_close; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    LynxGrid* m_grid;
    QLineEdit* m_text;
    QLabel* m_count;
    QToolButton* m_close;
};

} // namespace orvane
