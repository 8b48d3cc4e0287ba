/*
 * Checks which keys and mouse actions make a FlatButton emit clicked, that its colours read back
 * as they were set, and that DatePicker shows its date as day-month-year and reports a key press.
 * The input tests attach a QSignalSpy before they send simulated input, then compare the number of
 * signals caught. clickKeys() runs once for each row of clickKeys_data().
 */
#include "platform/widgets/DatePicker.h"
#include "platform/widgets/FlatButton.h"

#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using namespace orvane;

class TestFlatButton : public QObject {
    Q_OBJECT
private slots:
    void clickKeys_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("clicks");
        // Keys and modifiers are kept as int and cast back to Qt types in clickKeys(). The Alt+R
        // row depends on the caption "&Refresh" there: another marked letter needs another key
        // here.
        QTest::newRow("Space clicks") << int(Qt::Key_Space) << int(Qt::NoModifier) << 1;
        QTest::newRow("Enter does not") << int(Qt::Key_Return) << int(Qt::NoModifier) << 0;
        QTest::newRow("keypad Enter does not") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << 0;
        QTest::newRow("access key clicks") << int(Qt::Key_R) << int(Qt::AltModifier) << 1;
        QTest::newRow("the letter alone does not") << int(Qt::Key_R) << int(Qt::NoModifier) << 0;
    }
    void clickKeys() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, clicks);
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* button = new FlatButton(QStringLiteral("&Refresh"));
        layout->addWidget(button);
        window.show();
        // An access key is matched only in an active window, so this waits for activation, not
        // just exposure.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        button->setFocus();
        QSignalSpy spy(button, &FlatButton::clicked);
        QTest::keyClick(button, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(spy.size(), clicks);
    }

    void mouse_clicksOnReleaseOverTheButton() {
        FlatButton button(QStringLiteral("&OK"));
        button.resize(80, 30);
        button.show();
        QVERIFY(QTest::qWaitForWindowExposed(&button));
        QSignalSpy spy(&button, &FlatButton::clicked);
        QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(10, 10));
        // Pressing alone must not click; the signal is due on release, at a point still inside the
        // 80 x 30 button.
        QCOMPARE(spy.size(), 0);
        QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(10, 10));
        QCOMPARE(spy.size(), 1);
    }

    void colours_changeAtRunTime() {
        FlatButton button(QStringLiteral("x"));
        button.setBackColor(Qt::white);
        button.setForeColor(QColor(0x80, 0x80, 0x80));
        button.setForeColorHover(QColor(0x80, 0x80, 0x80));
        QCOMPARE(button.BackColor(), QColor(Qt::white));
        QCOMPARE(button.ForeColor(), QColor(0x80, 0x80, 0x80));
        QCOMPARE(button.ForeColorHover(), QColor(0x80, 0x80, 0x80));
    }

    void datePicker_showsDayMonthYearAndReportsKeys() {
        DatePicker picker;
        picker.setDate(QDate(2026, 3, 7));
        QCOMPARE(picker.text(), u"07-03-2026"_qs);
        QSignalSpy spy(&picker, &DatePicker::KeyDown);
        QTest::keyClick(&picker, Qt::Key_Return);
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy.at(0).at(0).toInt(), int(Qt::Key_Return));
    }
};

QTEST_MAIN(TestFlatButton)
#include "tst_flatbutton.moc"
