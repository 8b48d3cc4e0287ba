#pragma once

#include <QColor>
#include <QWidget>

namespace orvane {

// A filled rounded rectangle drawn behind other controls.
class RoundedShape : public QWidget {
public:
    RoundedShape(const QColor& fill, const QColor& border, QWidget* parent = nullptr);
    QColor fillColor() const { return m_fill; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_fill;
    QColor m_border;
};

} // namespace orvane
