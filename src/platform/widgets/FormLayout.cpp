/*
 * Places and colours widgets and builds labels, taking twips and leaving the conversion to twips()
 * and twipsRect().
 */
#include "FormLayout.h"

#include "Twips.h"

#include <QLabel>

namespace orvane {

QFont calibri(double points, bool bold) {
    QFont font(QStringLiteral("Calibri"));
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

void placeTwips(QWidget* widget, double left, double top, double width, double height) {
    widget->setGeometry(twipsRect(left, top, width, height));
}

void moveTwips(QWidget* widget, double left, double top) {
    widget->move(twips(left), twips(top));
}

void setBackColor(QWidget* widget, const QColor& color) {
    // Changing a copy of the widget's own palette keeps its other colours, such as a text colour
    // set earlier by setForeColor().
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, color);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

void setForeColor(QWidget* widget, const QColor& color) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    widget->setPalette(palette);
}

QColor backColorOf(const QWidget* widget) {
    // Reads the role that setBackColor() writes; a widget that was never coloured gives the colour
    // of the palette it inherited.
    return widget->palette().color(QPalette::Window);
}

QLabel* makeLabel(QWidget* parent, const QString& text, double left, double top, double width, double height,
                  const QFont& font, const QColor& fore, const QColor& back, Qt::Alignment alignment) {
    auto* label = new QLabel(text, parent);
    label->setFont(font);
    label->setAlignment(alignment);
    label->setTextFormat(Qt::PlainText);
    setForeColor(label, fore);
    if (back.isValid())
        setBackColor(label, back);
    // A width of zero or less also leaves the height unused.
    if (width > 0) {
        placeTwips(label, left, top, width, height);
    } else {
        moveTwips(label, left, top);
        // Comes after the font and the text are set, because the size is worked out from them.
        label->adjustSize();
    }
    return label;
}

} // namespace orvane
