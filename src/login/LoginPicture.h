#pragma once

#include <QWidget>

namespace orvane {

// The login window's decoration: a phone showing an order list beside a shopping bag, drawn at run time.
class LoginPicture : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace orvane
