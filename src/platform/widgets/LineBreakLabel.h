#pragma once

#include <QLabel>

namespace orvane {

// A label whose text may hold carriage returns (character 13); each starts a new line on screen while the
// text itself stays as set.
class LineBreakLabel : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace orvane
