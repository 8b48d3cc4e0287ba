#pragma once

#include <QDateEdit>

namespace orvane {

// A date picker showing "dd-MM-yyyy" with a drop-down calendar; reports every key that goes down.
class DatePicker : public QDateEdit {
    Q_OBJECT
public:
    explicit DatePicker(QWidget* parent = nullptr);

signals:
    void KeyDown(int key, Qt::KeyboardModifiers modifiers);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace orvane
