#pragma once

#include <QAbstractButton>
#include <QColor>

namespace orvane {

// A flat push button: caption with an access key ("&"), background, text and hover-text colours that can
// change at run time. It clicks on a left-button release over itself, on Space, and on Alt + its access
// key; Enter does not press it.
class FlatButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit FlatButton(const QString& caption = QString(), QWidget* parent = nullptr);

    void setBackColor(const QColor& color);
    QColor BackColor() const { return m_back; }
    void setForeColor(const QColor& color);
    QColor ForeColor() const { return m_fore; }
    void setForeColorHover(const QColor& color);
    QColor ForeColorHover() const { return m_hoverFore; }
    bool isHovered() const { return m_hovered; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QColor m_back = QColor(0x80, 0x80, 0x80);
    QColor m_fore = Qt::white;
    QColor m_hoverFore = Qt::white;
    bool m_hovered = false;
};

} // namespace orvane
