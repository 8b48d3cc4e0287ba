/*
 * Builds the fixed-size sign-in window and handles its placing and its Enter key. The constructor
 * lays out the controls in twips, links the button to GetLogin and ends with GetLastLogin. After
 * that the event filter on the two text boxes moves the focus on, so the form can be worked with
 * Enter alone.
 */
#include "frmLogin.h"

#include "LoginPicture.h"
#include "mainwindow/frmAccounts.h"
#include "platform/widgets/FormLayout.h"
#include "platform/widgets/RoundedShape.h"
#include "platform/widgets/Twips.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

namespace orvane {

namespace {

const QColor headerBlue(0x06, 0x69, 0xB3);
const QColor inputBack(0xEE, 0xF7, 0xFB);

QLineEdit* makeBox(QWidget* parent, double left, double top) {
    auto* box = new QLineEdit(parent);
    box->setFont(calibri(14.25, true));
    placeTwips(box, left, top, 4215, 495);
    return box;
}

// Qt reports the main key as Key_Return and the one on the number pad as Key_Enter; both count.
bool isEnter(const QKeyEvent* key) {
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

} // namespace

// Keeps references to db and settings, not copies, so both must outlive the window.
frmLogin::frmLogin(Database& db, const Settings& settings, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      m_db(db), m_settings(settings) {
    setWindowTitle(QStringLiteral("frmLogin"));
    setFixedSize(twips(16905), twips(8835));
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
    setAutoFillBackground(true);

    // Made before the labels, boxes and button that lie on it: later siblings are stacked above
    // earlier ones, so a later shape would cover them.
    Shape1 = new RoundedShape(inputBack, inputBack, this);
    placeTwips(Shape1, 120, 1560, 4815, 2580);
    Image1 = new LoginPicture(this);
    placeTwips(Image1, 5520, 600, 11475, 8445);
    lblHeader = makeLabel(this, QStringLiteral("Orvane Admin Panel"), 0, 0, 17910, 525, calibri(20.25, true),
                          Qt::white, headerBlue, Qt::AlignHCenter | Qt::AlignTop);
    Label3 = makeLabel(this, QStringLiteral("Login Orvane"), 1080, 840, 0, 0, calibri(20.25, true));
    Label1 = makeLabel(this, QStringLiteral("Enter App ID "), 600, 1680, 0, 0, calibri(11.25, true));
    txtAPPID = makeBox(this, 480, 1920);
    Label2 = makeLabel(this, QStringLiteral("Cloud Password"), 600, 2640, 0, 0, calibri(11.25, true));
    txtPassword = makeBox(this, 480, 2880);
    txtPassword->setEchoMode(QLineEdit::Password);
    // The property takes a character's Unicode number; 42 is the asterisk, shown in place of the
    // style's own mask.
    txtPassword->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    cmdLogin = new QPushButton(QStringLiteral("Login"), this);
    cmdLogin->setFont(calibri(11.25, true));
    placeTwips(cmdLogin, 3120, 3480, 1575, 495);
    // Enter presses the button once it has the focus, as Space does.
    cmdLogin->setAutoDefault(true);
    lblLastLogin = makeLabel(this, QStringLiteral("    Last Login on : "), 0, 8565, 5535, 285,
                             calibri(11.25, true), Qt::white, headerBlue);

    setTabOrder(txtAPPID, txtPassword);
    setTabOrder(txtPassword, cmdLogin);
    // The filter sees a key press before the box does, which lets eventFilter take Enter away from
    // it.
    txtAPPID->installEventFilter(this);
    txtPassword->installEventFilter(this);
    connect(cmdLogin, &QPushButton::clicked, this, &frmLogin::GetLogin);

    GetLastLogin();
}

// Null before a main window is set and again once it is destroyed, since m_main is a QPointer.
frmAccounts* frmLogin::mainWindow() const {
    return m_main;
}

void frmLogin::showEvent(QShowEvent* event) {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // The frame's rectangle includes the title bar, and move() places the frame's corner, so
        // the whole window is centred in the area left free by the taskbar.
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    QWidget::showEvent(event);
}

bool frmLogin::eventFilter(QObject* watched, QEvent* event) {
    // The type is tested first because the cast to QKeyEvent is valid only for key events.
    if (event->type() == QEvent::KeyPress && isEnter(static_cast<QKeyEvent*>(event))) {
        if (watched == txtAPPID) {
            txtPassword->setFocus(Qt::TabFocusReason);
            return true;
        }
        // Enter here only focuses the button; a further Enter then presses it. From the App ID box
        // that makes three presses to sign in.
        if (watched == txtPassword) {
            cmdLogin->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace orvane
