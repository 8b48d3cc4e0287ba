// The panels of the main window: the Dashboard, the one-grid panels, App Notifications, App Control Panel.
#include "Colours.h"
#include "LayoutParts.h"
#include "StorePerformancePanel.h"
#include "frmAccounts.h"
#include "platform/widgets/FlatButton.h"
#include "platform/widgets/FormLayout.h"
#include "platform/widgets/LynxGrid.h"
#include "platform/widgets/RoundedShape.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace orvane {

namespace {

// In twips, like the other positions and sizes here.
constexpr double panelWidth = 17655;
constexpr double panelHeight = 9375;

// Panels share the same top left corner and start hidden, so showing one is left to other code.
// Only the height differs between callers.
QFrame* makePanel(QWidget* parent, double height, const QColor& back, const QString& name) {
    QFrame* panel = makeFrame(parent, 0, 0, panelWidth, height, back);
    panel->setObjectName(name);
    panel->hide();
    return panel;
}

// The object name is more than a label: setGridExportInfo finds the grid by it, so a renamed grid
// loses its export heading.
LynxGrid* makeGrid(QWidget* parent, double left, double top, double width, double height,
                   const QString& name) {
    auto* grid = new LynxGrid(parent);
    grid->setObjectName(name);
    placeTwips(grid, left, top, width, height);
    return grid;
}

// White text at the top of an orange block. The text stays in the block's upper part, which lets
// callers lay a value or grid over the rest.
QLabel* headingLabel(QWidget* parent, const QString& text, double left, double top, double width,
                     double height, double points) {
    return makeLabel(parent, text, left, top, width, height, calibri(points), colours::white(),
                     colours::orange(), Qt::AlignHCenter | Qt::AlignTop);
}

QLineEdit* makeTextBox(QWidget* parent, double left, double top, double width, double height,
                       const QFont& font) {
    auto* box = new QLineEdit(parent);
    box->setFont(font);
    placeTwips(box, left, top, width, height);
    return box;
}

} // namespace

// Three columns, starting at 720, 7080 and 13440, each with a total above and a grid below. The
// last ends at 13440 + 3495 = 16935, inside the panel's 17655.
void frmAccounts::buildDashboard() {
    fra0 = makePanel(this, 9855, colours::dark(), QStringLiteral("fra0"));
    // Each heading is made before the value or grid that covers its lower part, so only its text line shows.
    Label12 = headingLabel(fra0, QStringLiteral("Total Sales"), 720, 240, 5535, 1215, 15.75);
    // Begins at 720 while the heading's block runs from 240 to 1455, so 480 twips of the heading
    // stay visible. Created empty; the figure is set elsewhere.
    lblSales = headingLabel(fra0, QString(), 720, 720, 5535, 1095, 36);
    Label14 = headingLabel(fra0, QStringLiteral("Total Item Qty"), 7080, 240, 5535, 1215, 15.75);
    lblStock = headingLabel(fra0, QString(), 7080, 720, 5535, 1095, 36);
    Label16 = headingLabel(fra0, QStringLiteral("No. of Bills"), 13440, 240, 3495, 1215, 15.75);
    lblBills = headingLabel(fra0, QString(), 13440, 720, 3495, 1095, 36);
    Label17[0] = headingLabel(fra0, QStringLiteral("Top Customers of the Day"), 720, 2040, 5535, 1215, 15.75);
    // The same overlap as above: the heading starts at 2040 and the grid at 2400, leaving a strip
    // of 360 for the text.
    Grid0 = makeGrid(fra0, 720, 2400, 5535, 6975, QStringLiteral("Grid0"));
    Label18 =
        headingLabel(fra0, QStringLiteral("Top Selling Items of the Day"), 7080, 2040, 5535, 1215, 15.75);
    Grid01 = makeGrid(fra0, 7080, 2400, 5535, 6975, QStringLiteral("Grid01"));
    Label20 = headingLabel(fra0, QStringLiteral("Group Wise Sale Chart"), 13440, 2040, 3495, 1215, 15.75);
    Grid02 = makeGrid(fra0, 13440, 2400, 3495, 6975, QStringLiteral("Grid02"));
}

void frmAccounts::buildGridPanels() {
    // Panel and grid are taken as references to the member pointers, so the lambda assigns the
    // members themselves. One number gives both names, such as fra5 and Grid5.
    const auto gridPanel = [this](QFrame*& panel, LynxGrid*& grid, int number) {
        panel = makePanel(this, panelHeight, colours::paleBlue(), QStringLiteral("fra%1").arg(number));
        // Comes to 16655 by 7475, which with the inset of 120 leaves 880 free at the right and
        // 1780 at the foot.
        grid = makeGrid(panel, 120, 120, panelWidth - 1000, panelHeight - 1900,
                        QStringLiteral("Grid%1").arg(number));
    };
    gridPanel(fra1, Grid1, 1);
    gridPanel(fra2, Grid2, 2);
    gridPanel(fra3, Grid3, 3);
    gridPanel(fra4, Grid4, 4);
    gridPanel(fra5, Grid5, 5);
    gridPanel(fra6, Grid6, 6);
    gridPanel(fra7, Grid7, 7);
    gridPanel(fra8, Grid8, 8);
    // The numbers left out, 0, 9, 10 and 12, belong to panels with a layout of their own, built by
    // the other methods here.
    gridPanel(fra11, Grid11, 11);
}

// The form fills the left side up to 7800 and the grid starts at 7920, so widening a box means
// moving the grid.
void frmAccounts::buildNotificationPanel() {
    fra10 = makePanel(this, panelHeight, colours::paleBlue(), QStringLiteral("fra10"));
    Label4 = makeLabel(fra10, QStringLiteral("APP Notifications"), 510, 360, 7305, 390, calibri(15.75, true),
                       colours::white(), colours::orange(), Qt::AlignHCenter | Qt::AlignTop);
    Label26 = makeLabel(fra10, QStringLiteral("Title"), 600, 840, 0, 0, calibri(12, true));
    txtTitle = makeTextBox(fra10, 480, 1080, 7320, 465, calibri(12, true));
    // Second element of the array whose first is a dashboard heading; the two labels have nothing
    // else in common.
    Label17[1] = makeLabel(fra10, QStringLiteral("Mesaage "), 600, 1680, 0, 0, calibri(12, true));
    // A plain text edit rather than a line edit, so the text can run over several lines; its
    // scroll bar shows even when the text fits.
    txtBody = new QPlainTextEdit(fra10);
    txtBody->setFont(calibri(12, true));
    txtBody->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    placeTwips(txtBody, 480, 1920, 7320, 2385);
    cmdSend = makeFlatButton(fra10, QStringLiteral("&Send Notifications all APP Users"), 1800, 4680, 4215,
                             495, calibri(12, true), colours::dark(), colours::white());
    txtTitleID = makeTextBox(fra10, 480, 5520, 1680, 465, calibri(12, true));
    // Hidden explicitly, as a child otherwise appears together with its panel.
    txtTitleID->hide();
    Grid10 = makeGrid(fra10, 7920, 360, 8415, 7935, QStringLiteral("Grid10"));
}

// Two blocks of the same form, the second 3120 twips below the first: its shape moves from 480 to
// 3600, its box from 1080 to 4200 and its button from 1800 to 4920. Move both alike to keep them
// matching.
void frmAccounts::buildControlPanel() {
    fra12 = makePanel(this, panelHeight, colours::dark(), QStringLiteral("fra12"));
    const QFont labelFont = calibri(15.75);
    const QFont boxFont = calibri(14.25, true);
    const QFont buttonFont = calibri(12, true);

    // Made before the caption, box and button that lie on it, since later siblings are stacked on
    // top.
    Shape1 = new RoundedShape(colours::orange(), colours::orange(), fra12);
    placeTwips(Shape1, 360, 480, 7575, 2295);
    // Sits above the shape, on the panel's dark ground, so unlike the caption below it is given no
    // orange back colour. In Label5, 1 and 2 are the block titles, 0 and 3 the captions beside the
    // boxes.
    Label5[1] = makeLabel(fra12, QStringLiteral("Set Minimum Order Amount"), 2115, 120, 0, 0, labelFont,
                          colours::white());
    Label5[0] = makeLabel(fra12, QStringLiteral("Minimun Order Amount : "), 615, 1080, 0, 0, labelFont,
                          colours::white(), colours::orange());
    txtOrderAmt = makeTextBox(fra12, 4080, 1080, 3615, 495, boxFont);
    txtOrderAmt->setAlignment(Qt::AlignCenter);
    cmdUpdate1 = makeFlatButton(fra12, QStringLiteral("&Apply"), 4080, 1800, 1680, 555, buttonFont,
                                colours::dark(), colours::white());

    Shape2 = new RoundedShape(colours::orange(), colours::orange(), fra12);
    placeTwips(Shape2, 360, 3600, 7575, 2295);
    Label5[2] = makeLabel(fra12, QStringLiteral("Set Delivery Charges Order Amt"), 1860, 3240, 0, 0,
                          labelFont, colours::white());
    Label5[3] = makeLabel(fra12, QStringLiteral("Set Delivery Charges : "), 600, 4200, 0, 0, labelFont,
                          colours::white(), colours::orange());
    // Same left edge and size as txtOrderAmt, so the two amounts line up.
    txtCharges = makeTextBox(fra12, 4080, 4200, 3615, 495, boxFont);
    txtCharges->setAlignment(Qt::AlignCenter);
    cmdUpdate2 = makeFlatButton(fra12, QStringLiteral("&Apply"), 4080, 4920, 1680, 555, buttonFont,
                                colours::dark(), colours::white());
}

// This panel is a class of its own that is handed the database, so makePanel is not used. It
// therefore has to be placed over the same area and hidden here, or it would show with the window.
void frmAccounts::buildPerformancePanel() {
    fra9 = new StorePerformancePanel(m_db, this);
    placeTwips(fra9, 0, 0, panelWidth, panelHeight);
    fra9->hide();
}

} // namespace orvane
