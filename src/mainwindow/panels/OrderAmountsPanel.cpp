/*
 * Shows two amounts of the store, each in its own block with a box and an Apply button, and sends
 * either one to the store service. The constructor fills both boxes from the profile. A click goes
 * through its slot to sendSetting, which reads the box, then either reports a refusal or sends the
 * number and writes it back. The slots differ only in the setting and the box they pass, so a rule
 * changed in sendSetting holds for both.
 */
#include "OrderAmountsPanel.h"

#include "ErrorBox.h"
#include "PanelParts.h"
#include "mainwindow/Colours.h"
#include "mainwindow/LayoutParts.h"
#include "manage/OrderAmountSender.h"
#include "platform/base/ValueText.h"
#include "platform/net/HttpClient.h"
#include "platform/widgets/FlatButton.h"
#include "platform/widgets/FormLayout.h"
#include "platform/widgets/RoundedShape.h"
#include "startup/StoreProfile.h"
#include "web/ServiceAddress.h"

#include <QLabel>
#include <QLineEdit>

namespace orvane {

namespace {

// Sends one setting once its box holds an amount, and shows back what was saved; a refused text stays in
// its box for the owner to mend.
void sendSetting(QWidget* panel, const PanelContext& context, OrderAmountSetting setting, QLineEdit* box) {
    // The variant holds either the amount or the reason it was refused, so nothing is sent until
    // the text has been read as a number.
    const std::variant<double, AmountProblem> amount = readOrderAmount(box->text());
    if (const auto* problem = std::get_if<AmountProblem>(&amount)) {
        MessageBox::show(panel, orderAmountRefusal(setting, *problem), manageErrorBox().title,
                         MessageBox::Icon::Information);
        box->setFocus();
        return;
    }
    const double value = std::get<double>(amount);
    // The client is made inside the guarded call, so a failure to make it is handled like a failed
    // send. It is also gone before the message below is shown.
    const bool sent = withErrorBox(panel, manageErrorBox(), [&] {
        auto client = context.newHttpClient();
        sendOrderAmount(*client, ServiceAddress(context.settings), setting,
                        valueAsText(context.profile.companyId), value);
    });
    // After a failed send the box keeps what was typed, and no success message follows.
    if (!sent)
        return;
    // The text comes from the number that was sent, not from a reply of the service.
    box->setText(amountText(value));
    MessageBox::show(panel, QStringLiteral("Request Saved Successfully"), manageErrorBox().title,
                     MessageBox::Icon::Information);
}

} // namespace

OrderAmountsPanel::OrderAmountsPanel(QWidget* parent, PanelContext context)
    : Panel(parent, std::move(context), QStringLiteral("fra12"), Panel::heightTwips, colours::dark()) {
    const QFont labelFont = calibri(15.75);
    const QFont boxFont = calibri(14.25, true);
    const QFont buttonFont = calibri(12, true);

    // Each shape is created before the labels, box and button that lie on it, because Qt stacks
    // later siblings above earlier ones.
    Shape1 = new RoundedShape(colours::orange(), colours::orange(), this);
    placeTwips(Shape1, 360, 480, 7575, 2295);
    Label5[1] = makeLabel(this, QStringLiteral("Set Minimum Order Amount"), 2115, 120, 0, 0, labelFont,
                          colours::white());
    Label5[0] = makeLabel(this, QStringLiteral("Minimum Order Amount : "), 615, 1080, 0, 0, labelFont,
                          colours::white(), colours::orange());
    txtOrderAmt = named(makeTextBox(this, 4080, 1080, 3615, 495, boxFont), "txtOrderAmt");
    txtOrderAmt->setAlignment(Qt::AlignCenter);
    cmdUpdate1 = named(makeFlatButton(this, QStringLiteral("Appl&y"), 4080, 1800, 1680, 555, buttonFont,
                                      colours::dark(), colours::white()),
                       "cmdUpdate1");

    // The second block repeats the first 3120 twips lower: the box goes from 1080 to 4200 and the
    // button from 1800 to 4920. Move its parts together to keep the two alike.
    Shape2 = new RoundedShape(colours::orange(), colours::orange(), this);
    placeTwips(Shape2, 360, 3600, 7575, 2295);
    Label5[2] = makeLabel(this, QStringLiteral("Set Delivery Charges Order Amt"), 1860, 3240, 0, 0, labelFont,
                          colours::white());
    Label5[3] = makeLabel(this, QStringLiteral("Set Delivery Charges : "), 600, 4200, 0, 0, labelFont,
                          colours::white(), colours::orange());
    txtCharges = named(makeTextBox(this, 4080, 4200, 3615, 495, boxFont), "txtCharges");
    txtCharges->setAlignment(Qt::AlignCenter);
    // Its own access key: with the same one as the first Apply, Alt+Y would only move between the two.
    cmdUpdate2 = named(makeFlatButton(this, QStringLiteral("Apply C&harges"), 4080, 4920, 2280, 555,
                                      buttonFont, colours::dark(), colours::white()),
                       "cmdUpdate2");

    // Read through m_context, as the context parameter was already moved into the base class.
    txtOrderAmt->setText(numberToText(textToNumber(m_context.profile.minimumOrder)));
    txtCharges->setText(numberToText(textToNumber(m_context.profile.deliveryCharges)));

    connect(cmdUpdate1, &FlatButton::clicked, this, &OrderAmountsPanel::cmdUpdate1_Click);
    connect(cmdUpdate2, &FlatButton::clicked, this, &OrderAmountsPanel::cmdUpdate2_Click);
}

// An edit waiting in the other box is neither sent nor changed.
void OrderAmountsPanel::cmdUpdate1_Click() {
    sendSetting(this, m_context, OrderAmountSetting::MinimumOrderAmount, txtOrderAmt);
}

void OrderAmountsPanel::cmdUpdate2_Click() {
    sendSetting(this, m_context, OrderAmountSetting::DeliveryCharges, txtCharges);
}

} // namespace orvane
