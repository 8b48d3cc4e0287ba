// The frame of the main window: top bar, side bar and date bar.
#include "Colours.h"
#include "LayoutParts.h"
#include "frmAccounts.h"
#include "platform/base/Clock.h"
#include "platform/widgets/DatePicker.h"
#include "platform/widgets/DatePresetBox.h"
#include "platform/widgets/FlatButton.h"
#include "platform/widgets/FormLayout.h"
#include "platform/widgets/LineBreakLabel.h"
#include "platform/widgets/Twips.h"

#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QTimer>
#include <algorithm>

namespace orvane {

namespace {

// Each entry has an access key of its own (Alt+letter), distinct from the date bar's (O, N, U, R): with
// one letter on several entries Alt would only move between them.
const char* const sideBarCaptions[13] = {
    "   &Dashboard",        "   &My Orders",         "   &Item Wise Sales",   "   &Group Wise Sales",
    "   Date &Wise Sales",  "   Manage It&ems",      "   Manage Grou&p",      "   Manage Offer &Banner",
    "   &Feedbacks",        "   &Store Performance", "   &App Notifications", "   &Top Customers",
    "   App &Control Panel"};

// The side bar's entries: where the first starts, how far apart they stand and how high each is.
constexpr double entriesTop = 600;
constexpr double entryPitch = 600;
constexpr double entryHeight = 615;
// The APP code block under the entries, and the code's inset in it.
constexpr double codeBlockHeight = 1815;
constexpr double codeInset = 120;
constexpr double codeHeight = 855;
// The download line's right edge in the header, and its least distance from the header's end.
constexpr double downloadedRight = 20400;
constexpr double downloadedMargin = 390;

} // namespace

void frmAccounts::buildTopBar() {
    Frame2 = makeFrame(m_canvas, -360, 0, 21015, 600, colours::paleBlue());
    lblUserName = makeLabel(Frame2, QString(), 600, 60, 6015, 495, calibri(20.25, true));
    lblFirmName = makeLabel(Frame2, QString(), 6120, 60, 7170, 495, calibri(20.25, true));
    lblFirmName->hide();
    // When the orders were last downloaded, at the header's right, where the eye looks for the time.
    lblDownloaded = makeLabel(Frame2, QString(), 7200, 60, 13200, 495, calibri(11.25, true), colours::dark(),
                              QColor(), Qt::AlignRight | Qt::AlignVCenter);
    lblDownloaded->setObjectName(QStringLiteral("lblDownloaded"));
    // The clock turns with the minute: every tick sets the next one just past the coming minute's start.
    Timer1 = new QTimer(this);
    Timer1->setSingleShot(true);
    Timer1->setInterval(Clock::msecsToNextMinute(Clock::now()));
    connect(Timer1, &QTimer::timeout, this,
            [this] { Timer1->start(Clock::msecsToNextMinute(Clock::now())); });
}

void frmAccounts::buildSideBar() {
    Frame3 = makeFrame(m_canvas, 0, 600, 2775, 10215, colours::dark());
    Label1 =
        makeLabel(Frame3, QString(), 0, 0, 2775, 615, calibri(8.25), colours::orange(), colours::orange());
    Label2 = makeLabel(Frame3, QStringLiteral("Orvane V.1"), 480, 120, 0, 0, calibri(15.75, true),
                       colours::white(), colours::orange());
    for (int i = 0; i < 13; ++i) {
        const bool first = i == 0;
        cmdSideBar[i] =
            makeFlatButton(Frame3, QString::fromLatin1(sideBarCaptions[i]), 0, entriesTop + entryPitch * i,
                           2775, entryHeight, calibri(12, true), first ? colours::white() : colours::grey(),
                           first ? colours::grey() : colours::white());
        cmdSideBar[i]->setObjectName(QStringLiteral("cmdSideBar%1").arg(i));
    }
    Label3 = makeLabel(Frame3, QString(), 0, entriesTop + entryPitch * 13, 2775, codeBlockHeight,
                       calibri(8.25), colours::orange(), colours::orange());
    lblAPPCode = new LineBreakLabel(Frame3);
    lblAPPCode->setFont(calibri(15.75, true));
    lblAPPCode->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    setForeColor(lblAPPCode, colours::white());
    setBackColor(lblAPPCode, colours::orange());
    placeTwips(lblAPPCode, 105, entriesTop + entryPitch * 13 + codeInset, 2610, codeHeight);
}

// The APP code block at the least: the code's lines with its inset above and below.
int frmAccounts::leastCodeBlockHeight() const {
    const int lines = int(lblAPPCode->text().count(QChar(13)) + lblAPPCode->text().count(QChar(10))) + 1;
    return 2 * twips(codeInset) + std::max(2, lines) * QFontMetrics(lblAPPCode->font()).lineSpacing();
}

// The entries' spacing at the least: a caption's line with a little room above and below.
int frmAccounts::leastEntryPitch() const {
    return std::min(twips(entryPitch), QFontMetrics(cmdSideBar[0]->font()).height() + twips(150));
}

int frmAccounts::leastSideBarHeight() const {
    return twips(entriesTop) + 13 * leastEntryPitch() + leastCodeBlockHeight();
}

// A side bar shorter than designed gives the APP code block's spare foot first, then closes up its entries.
void frmAccounts::fitSideBar() {
    const int room = Frame3->height() - twips(entriesTop) - leastCodeBlockHeight();
    const int pitch = std::clamp(room / 13, leastEntryPitch(), twips(entryPitch));
    const int overlap = twips(entryHeight) - twips(entryPitch);
    for (int i = 0; i < 13; ++i)
        cmdSideBar[i]->setGeometry(0, twips(entriesTop) + pitch * i, Frame3->width(), pitch + overlap);
    const int codeTop = twips(entriesTop) + pitch * 13;
    const int block =
        std::max(leastCodeBlockHeight(), std::min(twips(codeBlockHeight), Frame3->height() - codeTop));
    Label3->setGeometry(0, codeTop, Label3->width(), block);
    lblAPPCode->setGeometry(lblAPPCode->x(), codeTop + twips(codeInset), lblAPPCode->width(),
                            std::min(twips(codeHeight), block - twips(codeInset)));
}

// The download line ends where designed or, in a narrower header, short of the header's end.
void frmAccounts::fitHeader() {
    const int right = std::min(twips(downloadedRight), Frame2->width() - twips(downloadedMargin));
    lblDownloaded->resize(std::max(0, right - lblDownloaded->x()), lblDownloaded->height());
}

void frmAccounts::buildDateBar() {
    fraCreateAccount = makeFrame(m_canvas, 2760, 600, 19800, 615, colours::grey());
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
    // The statuses not counted as sales: the button, then the line that names them, up to Refresh.
    cmdStatuses = makeFlatButton(fraCreateAccount, QStringLiteral("Stat&uses…"), 10455, 120, 1140, 435,
                                 calibri(11.25, true), colours::white(), colours::grey());
    cmdStatuses->setObjectName(QStringLiteral("cmdStatuses"));
    // White on the bar's own grey reads poorly at this size: the line has a dark ground of its own.
    lblNotCounted = makeLabel(fraCreateAccount, QString(), 11655, 60, 1320, 495, calibri(9, true),
                              colours::white(), colours::dark(), Qt::AlignLeft | Qt::AlignVCenter);
    lblNotCounted->setIndent(3);
    lblNotCounted->setObjectName(QStringLiteral("lblNotCounted"));
    lblNotCounted->setTextFormat(Qt::PlainText); // the service's own texts, never markup
    cmdRefresh = makeFlatButton(fraCreateAccount, QStringLiteral("&Refresh"), 13080, 105, 1560, 435,
                                calibri(11.25, true), colours::grey(), colours::white());
    // The clock ends with the panels' right edge, so the designed layout fits a 1366 pixels wide screen.
    lblTime = makeLabel(fraCreateAccount, QString(), 14880, 0, 2775, 615, calibri(24), colours::white(),
                        colours::clockOrange(), Qt::AlignHCenter | Qt::AlignTop);

    // A narrow bar closes its gaps up and narrows the clock to its widest time; the rest keep their widths.
    const QFontMetrics clock(lblTime->font());
    const int widestTime = std::max(clock.horizontalAdvance(QStringLiteral("00:00 AM")),
                                    clock.horizontalAdvance(QStringLiteral("00:00 PM")));
    for (QWidget* part :
         std::initializer_list<QWidget*>{Label9, dtpFromDate, Label6, dtpToDate, cmdOK, lblRange, cboRange,
                                         cmdStatuses, lblNotCounted, cmdRefresh})
        m_dateBarRow.add(part);
    m_dateBarRow.add(lblTime, widestTime + twips(240));
}

} // namespace orvane
