// The frame of the main window: top bar, side bar and date bar.
#include "Colours.h"
#include "LayoutParts.h"
#include "frmAccounts.h"
#include "platform/widgets/DatePicker.h"
#include "platform/widgets/DatePresetBox.h"
#include "platform/widgets/FlatButton.h"
#include "platform/widgets/FormLayout.h"
#include "platform/widgets/LineBreakLabel.h"

#include <QFrame>
#include <QLabel>
#include <QTimer>

namespace orvane {

namespace {

const char* const sideBarCaptions[13] = {
    "   &Dashboard",        "   &My Orders",         "   &Item Wise Sales",   "   &Group Wise Sales",
    "   &Date Wise Sales",  "   &Manage Items",      "   &Manage Group",      "   &Manage Offer Banner",
    "   &Feedbacks",        "   &Store Performance", "   &App Notifications", "   &Top Customers",
    "   &App Control Panel"};

} // namespace

void frmAccounts::buildTopBar() {
    Frame2 = makeFrame(this, -360, 0, 21015, 600, colours::paleBlue());
    lblUserName = makeLabel(Frame2, QString(), 600, 60, 6015, 495, calibri(20.25, true));
    lblFirmName = makeLabel(Frame2, QString(), 6120, 60, 7170, 495, calibri(20.25, true));
    lblFirmName->hide();
    Timer1 = new QTimer(this);
    Timer1->setInterval(60000);
}

void frmAccounts::buildSideBar() {
    Frame3 = makeFrame(this, 0, 600, 2775, 10215, colours::dark());
    Label1 =
        makeLabel(Frame3, QString(), 0, 0, 2775, 615, calibri(8.25), colours::orange(), colours::orange());
    Label2 = makeLabel(Frame3, QStringLiteral("Orvane V.1"), 480, 120, 0, 0, calibri(15.75, true),
                       colours::white(), colours::orange());
    for (int i = 0; i < 13; ++i) {
        const bool first = i == 0;
        cmdSideBar[i] = makeFlatButton(
            Frame3, QString::fromLatin1(sideBarCaptions[i]), 0, 600 + 600 * i, 2775, 615, calibri(12, true),
            first ? colours::white() : colours::grey(), first ? colours::grey() : colours::white());
        cmdSideBar[i]->setObjectName(QStringLiteral("cmdSideBar%1").arg(i));
    }
    Label3 = makeLabel(Frame3, QString(), 0, 8400, 2775, 1815, calibri(8.25), colours::orange(),
                       colours::orange());
    lblAPPCode = new LineBreakLabel(Frame3);
    lblAPPCode->setFont(calibri(15.75, true));
    lblAPPCode->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    setForeColor(lblAPPCode, colours::white());
    setBackColor(lblAPPCode, colours::orange());
    placeTwips(lblAPPCode, 105, 8520, 2610, 855);
}

void frmAccounts::buildDateBar() {
    fraCreateAccount = makeFrame(this, 2760, 600, 19800, 615, colours::grey());
    Label9 = makeLabel(fraCreateAccount, QStringLiteral("From"), 840, 172, 0, 0, calibri(11.25, true),
                       colours::white());
    dtpFromDate = new DatePicker(fraCreateAccount);
    placeTwips(dtpFromDate, 1440, 120, 1935, 375);
    Label6 = makeLabel(fraCreateAccount, QStringLiteral("To"), 3600, 165, 0, 0, calibri(11.25, true),
                       colours::white());
    dtpToDate = new DatePicker(fraCreateAccount);
    placeTwips(dtpToDate, 4080, 120, 1935, 375);
    cmdOK = makeFlatButton(fraCreateAccount, QStringLiteral("&OK"), 6240, 120, 720, 435, calibri(11.25, true),
                           colours::white(), colours::grey());
    // The range drop-down sits in the free stretch between OK and Refresh.
    lblRange = makeLabel(fraCreateAccount, QStringLiteral("Ra&nge"), 7440, 172, 0, 0, calibri(11.25, true),
                         colours::white());
    cboRange = new DatePresetBox(fraCreateAccount);
    cboRange->setObjectName(QStringLiteral("cboRange"));
    placeTwips(cboRange, 8280, 120, 2055, 375);
    lblRange->setBuddy(cboRange);
    cmdRefresh = makeFlatButton(fraCreateAccount, QStringLiteral("&Refresh"), 13080, 105, 1560, 435,
                                calibri(11.25, true), colours::grey(), colours::white());
    lblTime = makeLabel(fraCreateAccount, QString(), 14880, 0, 2895, 615, calibri(24), colours::white(),
                        colours::clockOrange(), Qt::AlignHCenter | Qt::AlignTop);
}

} // namespace orvane
