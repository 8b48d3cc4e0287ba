/*
 * Checks the text that goes to the store service and how input and replies are judged, without a
 * network or a database. Request bodies are compared byte for byte, ids and typed amounts are put
 * through tables of edge cases, and HTTP statuses are sorted into accepted and refused. The two
 * readers differ in strictness: wholeNumberText makes a number out of whatever it gets, while
 * readOrderAmount refuses anything but a plain amount. A refusal or an unaccepted reply is then
 * checked down to the exact message shown.
 */
#include "manage/OrderAmountRequest.h"
#include "manage/ServiceAcceptance.h"
#include "manage/SwitchRequest.h"

#include <QTest>

using namespace orvane;

class TestManageRequests : public QObject {
    Q_OBJECT

private slots:
    // The bodies tested below end in this same text, so a change of one character here changes
    // each of those requests.
    void descriptor_isTheFixed46Characters() {
        QCOMPARE(feesVoucherDescriptor(), QByteArray(R"({"type":"table","name":"Fees Voucher","data":})"));
        QCOMPARE(feesVoucherDescriptor().size(), 46);
    }

    // A body is a key, an equals sign and the descriptor. For an item that is 18 + 46 = 64
    // characters, for a group 23 + 46 = 69. Braces, quotes and the space stay as they are, since
    // percent-encoding would make the body longer and fail both checks.
    void switchBodies_areFixedAndUnencoded() {
        QCOMPARE(switchRequestBody(SwitchTarget::Item),
                 QByteArray(R"(getupdateitemflag={"type":"table","name":"Fees Voucher","data":})"));
        QCOMPARE(switchRequestBody(SwitchTarget::Item).size(), 64);
        QCOMPARE(switchRequestBody(SwitchTarget::ItemGroup),
                 QByteArray(R"(getupdateitemgroupflag={"type":"table","name":"Fees Voucher","data":})"));
        QCOMPARE(switchRequestBody(SwitchTarget::ItemGroup).size(), 69);
    }

    // Same layout as the switch bodies: the key with its equals sign takes 19 characters, and 19 +
    // 46 = 65. The function takes only the setting, so the amount is not part of this body.
    void orderAmountBodies_areFixedAndUnencoded() {
        QCOMPARE(orderAmountRequestBody(OrderAmountSetting::MinimumOrderAmount),
                 QByteArray(R"(setminimumorderamt={"type":"table","name":"Fees Voucher","data":})"));
        QCOMPARE(orderAmountRequestBody(OrderAmountSetting::MinimumOrderAmount).size(), 65);
        QCOMPARE(orderAmountRequestBody(OrderAmountSetting::DeliveryCharges),
                 QByteArray(R"(setdeliverycharges={"type":"table","name":"Fees Voucher","data":})"));
    }

    // Ids are handled as text so that long ones keep each digit: the 21-digit row would lose its
    // tail in a double. Blanks are dropped even between digits, a leading number is kept and the
    // text after it ignored, and input without a number gives 0.
    void wholeNumberText_keepsTheWholeId_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("leading zeros") << u"0012"_qs << u"12"_qs;
        QTest::newRow("store id") << u"00105"_qs << u"105"_qs;
        QTest::newRow("beyond 16 bits") << u"40000"_qs << u"40000"_qs;
        QTest::newRow("negative") << u"-1"_qs << u"-1"_qs;
        QTest::newRow("zero") << u"0"_qs << u"0"_qs;
        QTest::newRow("minus zero") << u"-0"_qs << u"0"_qs;
        QTest::newRow("beyond 32 bits") << u"9876543210"_qs << u"9876543210"_qs;
        QTest::newRow("beyond a double's digits")
            << u"123456789012345678901"_qs << u"123456789012345678901"_qs;
        QTest::newRow("no number") << u"abc"_qs << u"0"_qs;
        QTest::newRow("empty") << QString() << u"0"_qs;
        QTest::newRow("blanks inside") << u" 1 2 "_qs << u"12"_qs;
        QTest::newRow("trailing text") << u"12abc"_qs << u"12"_qs;
        QTest::newRow("plus sign") << u"+7"_qs << u"7"_qs;
        QTest::newRow("fraction rounds") << u"12.6"_qs << u"13"_qs;
        // A fraction of exactly one half goes to the even neighbour, so 12.5 gives 12 while 13.5
        // gives 14. Rounding halves up would give 13 for the first.
        QTest::newRow("half to even down") << u"12.5"_qs << u"12"_qs;
        QTest::newRow("half to even up") << u"13.5"_qs << u"14"_qs;
        QTest::newRow("whole with point") << u"105.0"_qs << u"105"_qs;
        QTest::newRow("exponent") << u"4e4"_qs << u"40000"_qs;
    }
    void wholeNumberText_keepsTheWholeId() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(wholeNumberText(text), expected);
    }

    // An amount as typed, and what is made of it: the number sent, or the refusal naming the box.
    void readOrderAmount_acceptsPlainAmountsOnly_data() {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QVariant>("amount"); // a double, or the AmountProblem as an int
        // The type inside the QVariant tells the two outcomes apart. The double parameter matters:
        // it turns a literal such as 25 into a double, whereas a bare int would be taken for an
        // AmountProblem.
        const auto ok = [](const char* name, const QString& box, double amount) {
            QTest::newRow(name) << box << QVariant(amount);
        };
        const auto refused = [](const char* name, const QString& box, AmountProblem problem) {
            QTest::newRow(name) << box << QVariant(int(problem));
        };
        ok("25", u"25"_qs, 25);
        ok("25.5", u"25.5"_qs, 25.5);
        ok("blanks around", u"  25 "_qs, 25);
        ok("two decimals", u"99.50"_qs, 99.5);
        ok("zero", u"0"_qs, 0);
        ok("point without decimals", u"25."_qs, 25);
        ok("decimals without a whole part", u".5"_qs, 0.5);
        ok("leading zeros", u"0025"_qs, 25);
        // The limit itself is still accepted; 1000000 below is refused as too large.
        ok("the maximum", u"999999.99"_qs, 999999.99);
        refused("empty", QString(), AmountProblem::Empty);
        // Blanks around an amount are ignored, so a box holding nothing else counts as empty, not
        // as a malformed amount.
        refused("blanks", u"   "_qs, AmountProblem::Empty);
        refused("abc", u"abc"_qs, AmountProblem::NotAnAmount);
        refused("12abc", u"12abc"_qs, AmountProblem::NotAnAmount);
        refused("1,000", u"1,000"_qs, AmountProblem::NotAnAmount);
        refused("1 000", u"1 000"_qs, AmountProblem::NotAnAmount);
        // Signs, exponents and separators are refused even where a general number parser would
        // accept them, so 1e3 is not read as 1000.
        refused("-5", u"-5"_qs, AmountProblem::NotAnAmount);
        refused("+5", u"+5"_qs, AmountProblem::NotAnAmount);
        refused("1e3", u"1e3"_qs, AmountProblem::NotAnAmount);
        refused("two points", u"1.2.3"_qs, AmountProblem::NotAnAmount);
        // These are digits in Unicode, so a check by character class would let them through; only
        // 0 to 9 may count.
        refused("Devanagari digits", u"२५"_qs, AmountProblem::NotAnAmount);
        refused("12.345", u"12.345"_qs, AmountProblem::TooManyDecimals);
        refused("99999999999", u"99999999999"_qs, AmountProblem::TooLarge);
        refused("just above the maximum", u"1000000"_qs, AmountProblem::TooLarge);
    }
    void readOrderAmount_acceptsPlainAmountsOnly() {
        QFETCH(QString, box);
        QFETCH(QVariant, amount);
        const std::variant<double, AmountProblem> read = readOrderAmount(box);
        // The held alternative is verified before std::get, which throws if the variant holds the
        // other type. QCOMPARE allows for rounding between doubles, so 999999.99 need not match to
        // the last bit.
        if (amount.typeId() == QMetaType::Double) {
            QVERIFY(std::holds_alternative<double>(read));
            QCOMPARE(std::get<double>(read), amount.toDouble());
        } else {
            QVERIFY(std::holds_alternative<AmountProblem>(read));
            QCOMPARE(int(std::get<AmountProblem>(read)), amount.toInt());
        }
    }

    // Each of the four problems has one row, spread over both settings. The enums travel as int
    // and are cast back in the test. Adjacent literals join into one string, so the line breaks
    // here are not part of the message.
    void orderAmountRefusal_namesTheBoxAndSaysNothingWasSent_data() {
        QTest::addColumn<int>("setting");
        QTest::addColumn<int>("problem");
        QTest::addColumn<QString>("text");
        QTest::newRow("minimum, not an amount")
            << int(OrderAmountSetting::MinimumOrderAmount) << int(AmountProblem::NotAnAmount)
            << u"Minimum Order Amount: type the amount in digits with at most two decimals after a point, "
               u"such "
               "as 150 or 99.50, without a sign, letters or thousands separators. Nothing was sent."_qs;
        QTest::newRow("charges, empty")
            << int(OrderAmountSetting::DeliveryCharges) << int(AmountProblem::Empty)
            << u"Delivery Charges: type an amount, such as 150 or 99.50. Nothing was "
               "sent."_qs;
        QTest::newRow("charges, decimals")
            << int(OrderAmountSetting::DeliveryCharges) << int(AmountProblem::TooManyDecimals)
            << u"Delivery Charges: an amount has at most two decimals, such as 99.50. Nothing was sent."_qs;
        QTest::newRow("minimum, too large")
            << int(OrderAmountSetting::MinimumOrderAmount) << int(AmountProblem::TooLarge)
            << u"Minimum Order Amount: the store service takes at most 999999.99. Nothing was sent."_qs;
    }
    void orderAmountRefusal_namesTheBoxAndSaysNothingWasSent() {
        QFETCH(int, setting);
        QFETCH(int, problem);
        QFETCH(QString, text);
        QCOMPARE(orderAmountRefusal(OrderAmountSetting(setting), AmountProblem(problem)), text);
    }

    // The rows include both ends of the accepted range, 200 and 299. A redirect such as 302 is
    // refused like an error.
    void storeReply_acceptedOnly2xx_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("200") << 200 << true;
        QTest::newRow("201") << 201 << true;
        QTest::newRow("299") << 299 << true;
        QTest::newRow("302") << 302 << false;
        QTest::newRow("404") << 404 << false;
        QTest::newRow("500") << 500 << false;
    }
    void storeReply_acceptedOnly2xx() {
        QFETCH(int, status);
        QFETCH(bool, accepted);
        try {
            // The body is the same for each status, so only the number can decide. The next line
            // is reached only when nothing was thrown, which makes a refused status that slips
            // through fail there.
            requireAccepted(HttpReply{status, "error page"}, u"The store service"_qs);
            QVERIFY(accepted);
        } catch (const RequestNotAccepted& error) {
            QVERIFY(!accepted);
            QCOMPARE(error.number(), status);
            // Both %1 markers are filled by the one arg call, so 404 appears after Error and again
            // in the brackets. The carriage return after the first number is part of the expected
            // text, and the reply body must not appear.
            QCOMPARE(errorBoxText(error),
                     QStringLiteral("Error %1\r The store service did not accept the request "
                                    "(HTTP status %1).")
                         .arg(status));
        }
    }
};

// None of these tests needs a window, so a QCoreApplication is enough to run them.
QTEST_GUILESS_MAIN(TestManageRequests)
#include "tst_managerequests.moc"
