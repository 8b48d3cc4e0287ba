#pragma once

#include <QColor>
#include <QFont>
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

} // namespace orvane
