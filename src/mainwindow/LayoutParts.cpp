#include "LayoutParts.h"

#include "platform/widgets/FlatButton.h"
#include "platform/widgets/FormLayout.h"

#include <QFrame>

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

} // namespace orvane
