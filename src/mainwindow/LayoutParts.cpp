/*
 * Builds panels and flat buttons at their designed places, and squeezes a bar's row of controls
 * into the width at hand. For the row, add() records the designed geometry, leastWidth() sums up
 * the narrowest form, and fit() places the controls between the two. Controls must be added left
 * to right, since each gap is measured from the previous control's designed right edge.
 */
#include "LayoutParts.h"

#include "platform/widgets/FlatButton.h"
#include "platform/widgets/FormLayout.h"
#include "platform/widgets/Twips.h"

#include <QFrame>
#include <algorithm>
#include <cmath>

namespace orvane {

QFrame* makeFrame(QWidget* parent, double left, double top, double width, double height, const QColor& back) {
    auto* frame = new QFrame(parent);
    frame->setFrameShape(QFrame::NoFrame);
    placeTwips(frame, left, top, width, height);
    setBackColor(frame, back);
    return frame;
}

FlatButton* makeFlatButton(QWidget* parent, const QString& caption, double left, double top, double width,
                           double height, const QFont& font, const QColor& back, const QColor& fore) {
    auto* button = new FlatButton(caption, parent);
    button->setFont(font);
    placeTwips(button, left, top, width, height);
    button->setBackColor(back);
    button->setForeColor(fore);
    button->setForeColorHover(fore);
    return button;
}

namespace {

// Closed up, controls stand this far apart (or as designed, when closer).
int leastGap(int designed) {
    // Controls designed to overlap have a negative gap, which the minimum leaves as it is.
    return std::min(designed, twips(90));
}

} // namespace

void SqueezedRow::add(QWidget* part, int least) {
    // The geometry is read once, so the control must already stand at its designed place and not
    // at one fit() gave it.
    const QRect designed = part->geometry();
    // A least above the designed width is cut to it: 200 for a control 150 wide counts as 150, so
    // squeezing never widens it.
    m_parts.append({part, designed, least < 0 ? designed.width() : std::min(least, designed.width())});
}

int SqueezedRow::leastWidth() const {
    int width = 0;
    int designedRight = 0;
    for (const Part& part : m_parts) {
        width += leastGap(part.designed.left() - designedRight) + part.least;
        // Left plus width, because QRect::right() is one pixel less.
        designedRight = part.designed.left() + part.designed.width();
    }
    return width;
}

// Takes a control at 10, 100 wide and least 50, then one at 130, 100 wide and fixed. If twips(90)
// is 6 pixels, the row is 230 designed and 162 at the least. At width 196 the share is 34 / 68 =
// 0.5: the first spans 8 to 83, the second 96 to 196. Below 162 the row stays at 162 and runs past
// the bar.
void SqueezedRow::fit(int width) {
    if (m_parts.isEmpty())
        return;
    const QRect& last = m_parts.constLast().designed;
    const int designedWidth = last.left() + last.width();
    const int least = leastWidth();
    // 1 keeps the designed places, 0 closes everything up as far as it goes; in between, each gap and
    // each giving control takes its share.
    const double share = width >= designedWidth ? 1.0
                         : width <= least       ? 0.0
                                                : double(width - least) / (designedWidth - least);
    // The running place stays fractional and only the edges are rounded, so rounding errors do not
    // add up along the row.
    double x = 0;
    int designedRight = 0;
    for (const Part& part : std::as_const(m_parts)) {
        const QRect& d = part.designed;
        const int gap = d.left() - designedRight;
        x += leastGap(gap) + (gap - leastGap(gap)) * share;
        const double wide = part.least + (d.width() - part.least) * share;
        const int left = int(std::lround(x));
        x += wide;
        // A control deleted since add() leaves a null pointer; its place is still counted, so the
        // others do not shift.
        if (part.widget)
            part.widget->setGeometry(left, d.top(), int(std::lround(x)) - left, d.height());
        designedRight = d.left() + d.width();
    }
}

} // namespace orvane
