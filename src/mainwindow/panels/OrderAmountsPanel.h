#pragma once

#include "Panel.h"

#include <array>

class QLabel;
class QLineEdit;

namespace orvane {

class FlatButton;
class RoundedShape;

// App Control Panel (fra12): the store's minimum order amount and delivery charges, each sent on its own.
class OrderAmountsPanel : public Panel {
    Q_OBJECT
public:
    OrderAmountsPanel(QWidget* parent, PanelContext context);

    void cmdUpdate1_Click();
    void cmdUpdate2_Click();

private:
    RoundedShape* Shape1 = nullptr;
    RoundedShape* Shape2 = nullptr;
    std::array<QLabel*, 4> Label5{};
    QLineEdit* txtOrderAmt = nullptr;
    QLineEdit* txtCharges = nullptr;
    FlatButton* cmdUpdate1 = nullptr;
    FlatButton* cmdUpdate2 = nullptr;
};

} // namespace orvane
