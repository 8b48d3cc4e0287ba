#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QString>

class QFrame;
class QWidget;

namespace orvane {

class FlatButton;

// A borderless frame (a panel or a bar) with a solid background; twips.
QFrame* makeFrame(QWidget* parent, double left, double top, double width, double height, const QColor& back);
// A flat button whose hover text colour is its text colour.
FlatButton* makeFlatButton(QWidget* parent, const QString& caption, double left, double top, double width,
                           double height, const QFont& font, const QColor& back, const QColor& fore);

// A bar's controls in a row, left to right. Where the bar is narrower than designed, the gaps between them
// close up and the controls that may give narrow towards what they need; wider, each keeps its designed
// place.
class SqueezedRow {
public:
    // Takes the control's present geometry as designed; `least` is how narrow it may get (-1: never
    // narrower than designed).
    void add(QWidget* part, int least = -1);
    // The width the row needs at the least.
    int leastWidth() const;
    void fit(int width);

private:
    struct Part {
        QPointer<QWidget> widget;
        QRect designed;
        int least = 0;
    };
    QList<Part> m_parts;
};

} // namespace orvane
