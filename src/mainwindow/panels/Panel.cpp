#include "Panel.h"

#include "mainwindow/Colours.h"
#include "platform/widgets/FormLayout.h"
#include "platform/widgets/LynxGrid.h"
#include "views/columns/SalesCopy.h"

#include <algorithm>
#include <cmath>

namespace orvane {

namespace {

std::function<void(const QString&)> g_dispatchObserver;

// The narrowest a part may get: what its text or its layout needs, never more than designed.
int leastWidth(const QWidget& part, int designed) {
    const QSize least = part.minimumSizeHint().isValid() ? part.minimumSizeHint() : part.sizeHint();
    return std::min(designed, std::max(0, least.width()));
}

} // namespace

Panel::Panel(QWidget* parent, PanelContext context, const QString& name, double height, const QColor& back)
    : QFrame(parent), m_context(std::move(context)) {
    setFrameShape(QFrame::NoFrame);
    placeTwips(this, 0, 0, Panel::widthTwips, height);
    setBackColor(this, back);
    setObjectName(name);
    // Below its designed size a panel gives a little of its width (its parts close up, the grids narrow and
    // scroll sideways rather than cut a figure) and of its height (taken from its grids and charts); below
    // that the window scrolls instead.
    setMinimumSize(int(size().width() * leastWidthShare), int(size().height() * leastHeightShare));
    hide();
    if (m_context.sales) {
        connect(m_context.sales.get(), &SalesCopy::ready, this, &Panel::columnsSettled);
        connect(m_context.sales.get(), &SalesCopy::unusable, this, &Panel::columnsSettled);
    }
}

void Panel::stretchWithPanel(const QList<QWidget*>& growing) {
    m_designed = size();
    m_placed.clear();
    for (QWidget* part : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        m_placed.append({part, part->geometry(), growing.contains(part)});
}

void Panel::fitContents() {
    if (m_placed.isEmpty() || m_designed.isEmpty())
        return;
    const double across = double(width()) / m_designed.width();
    const int extraHeight = height() - m_designed.height();
    for (const Placed& placed : std::as_const(m_placed)) {
        if (!placed.part)
            continue;
        const QRect& d = placed.designed;
        const int left = int(std::lround(d.left() * across));
        const int right = int(std::lround((d.left() + d.width()) * across));
        // Narrower than designed, a label, box or button keeps the width its text needs (within the
        // panel); grids and charts narrow with the panel.
        const int wide = placed.grows ? right - left
                                      : std::min(std::max(right - left, leastWidth(*placed.part, d.width())),
                                                 width() - left);
        placed.part->setGeometry(left, d.top(), wide, d.height() + (placed.grows ? extraHeight : 0));
        if (auto* grid = qobject_cast<LynxGrid*>(placed.part.data()))
            grid->ColForceFit();
    }
    // A note shown before the window took its size stays in the middle of the panel as it is now.
    for (QLabel* note : {m_waitLine, m_readingLine})
        if (note)
            placeNote(*note);
}

void Panel::setDispatchObserver(std::function<void(const QString&)> observer) {
    g_dispatchObserver = std::move(observer);
}

void Panel::run(const char* name, const std::function<void()>& procedure) {
    // While a download writes the local copy, the lists on screen stay as they were and a panel asked
    // for new ones says that it fills once the download has ended.
    if (m_context.copyInUse && m_context.copyInUse())
        return waitForCopy();
    if (g_dispatchObserver)
        g_dispatchObserver(QString::fromLatin1(name));
    procedure();
}

void Panel::runSalesView(const char* name, const std::function<void()>& procedure) {
    const bool copyInUse = m_context.copyInUse && m_context.copyInUse();
    m_waitsForColumns = !copyInUse && m_context.sales && m_context.sales->viewsWait();
    if (m_waitsForColumns)
        return showNote(m_readingLine, QStringLiteral("lblReadingSales"),
                        tr("Reading the sales\u2026 this fills in a moment."));
    if (m_readingLine)
        m_readingLine->hide();
    run(name, procedure);
}

void Panel::columnsSettled() {
    if (!m_waitsForColumns)
        return;
    m_waitsForColumns = false;
    m_readingLine->hide();
    // A panel the owner has left since loads when next shown; only the one in view loads now.
    if (!isHidden())
        load();
}

std::shared_ptr<const SalesColumns> Panel::salesColumns() const {
    return m_context.sales ? m_context.sales->current() : nullptr;
}

void Panel::waitForCopy() {
    m_waitsForCopy = true;
    showNote(m_waitLine, QStringLiteral("lblWaitsForCopy"),
             tr("The orders are downloading: this fills once the download has ended."));
}

void Panel::showNote(QLabel*& line, const QString& name, const QString& text) {
    if (!line) {
        line = new QLabel(text, this);
        line->setObjectName(name);
        line->setAutoFillBackground(true);
        line->setMargin(8);
        line->setFrameShape(QFrame::Box);
        // The lists' own look (dark text on white, bold Calibri), whatever the panel's background.
        line->setFont(calibri(11.25, true));
        setBackColor(line, colours::white());
        setForeColor(line, colours::dark());
    }
    line->adjustSize();
    placeNote(*line);
    line->raise();
    line->show();
}

void Panel::placeNote(QLabel& line) const {
    line.move((width() - line.width()) / 2, std::max(8, height() / 3));
}

void Panel::copyFree() {
    if (!m_waitsForCopy)
        return;
    m_waitsForCopy = false;
    m_waitLine->hide();
}

} // namespace orvane
