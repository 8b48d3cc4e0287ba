/*
 * Lets the user narrow a grid's rows by typing. Each change in the box goes straight to the grid's
 * setFindText(), after which the row count is read back from the grid. open() and close() bracket
 * a search: closing also lifts the filter, whereas moving the focus to the grid keeps it.
 */
#include "LynxGridFindBar.h"

#include "LynxGrid.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace orvane {

LynxGridFindBar::LynxGridFindBar(LynxGrid* grid)
    : QFrame(grid->parentWidget() ? grid->parentWidget() : grid), m_grid(grid), m_text(new QLineEdit(this)),
      m_count(new QLabel(this)), m_close(new QToolButton(this)) {
    // The name is taken from the grid once, here, so the grid needs its own object name before the
    // bar is created.
    setObjectName(grid->objectName() + QStringLiteral("FindBar"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(0xF4, 0xF4, 0xF4));
    setPalette(palette);
    QFont font(QStringLiteral("Calibri"));
    font.setPointSizeF(11.25);
    setFont(font);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 2, 2, 2);
    layout->setSpacing(6);
    auto* label = new QLabel(tr("Find"), this);
    m_text->setClearButtonEnabled(true);
    m_text->setPlaceholderText(tr("text in any column"));
    label->setBuddy(m_text);
    m_close->setText(QStringLiteral("\u2715"));
    m_close->setToolTip(tr("Close the find bar and show every row (Esc)"));
    m_close->setAutoRaise(true);
    layout->addWidget(label);
    layout->addWidget(m_text, 1);
    layout->addWidget(m_count);
    layout->addWidget(m_close);

    connect(m_text, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_grid->setFindText(text);
        updateCount();
    });
    connect(m_close, &QToolButton::clicked, this, &LynxGridFindBar::close);
    m_text->installEventFilter(this);
    hide();
}

void LynxGridFindBar::open() {
    // Placed before it is shown, so it appears at once in the right spot, and raised because it
    // may overlap sibling widgets.
    place();
    updateCount();
    show();
    raise();
    m_text->setFocus(Qt::ShortcutFocusReason);
    m_text->selectAll();
}

void LynxGridFindBar::close() {
    hide();
    // clear() emits textChanged only if the box held text, so the grid is also told directly.
    m_text->clear();
    m_grid->setFindText(QString());
    m_grid->setFocus(Qt::OtherFocusReason);
}

void LynxGridFindBar::place() {
    const int height = sizeHint().height();
    // Half the grid's width, but at least 360 and never wider than the grid: 1000 gives 500, 600
    // gives 360, 300 gives 300.
    const int width = std::min(m_grid->width(), std::max(360, m_grid->width() / 2));
    if (parentWidget() == m_grid) {
        setGeometry(0, m_grid->height() - height, width, height);
        return;
    }
    const QRect grid = m_grid->geometry();
    // Normally leaves two pixels below the grid. If the parent ends too soon the bar moves up over
    // the grid's foot: with the grid's bottom at 399, a parent 420 high and a bar 30 high, top is
    // 390 instead of 402.
    const int top = std::min(grid.bottom() + 3, std::max(0, parentWidget()->height() - height));
    setGeometry(grid.left(), top, width, height);
}

void LynxGridFindBar::updateCount() {
    m_count->setText(tr("%1 of %2 rows").arg(m_grid->ItemCount()).arg(m_grid->AllItemCount()));
}

bool LynxGridFindBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_text && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape) {
            close();
            return true;
        }
        // Moves on to the found rows with the filter still in force; returning true keeps the key
        // from the text box.
        if (key->key() == Qt::Key_Down || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            m_grid->setFocus(Qt::OtherFocusReason);
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

} // namespace orvane
