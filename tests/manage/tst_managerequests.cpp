#include "manage/OrderAmountRequest.h"
#include "manage/ServiceAcceptance.h"
#include "manage/SwitchRequest.h"

#include <QTest>

using namespace orvane;

class TestManageRequests : public QObject {
    Q_OBJECT

private slots:
    void descriptor_isTheFixed46Characters() {
        QCOMPARE(feesVoucherDescriptor(), QByteArray(R"({"type":"table","name":"Fees Voucher","data":})"));
        QCOMPARE(feesVoucherDescriptor().size(), 46);
    }

    void switchBodies_areFixedAndUnencoded() {
        QCOMPARE(switchRequestBody(SwitchTarget::Item),
                 QByteArray(R"(getupdateitemflag={"type":"table","name":"Fees Voucher","data":})"));
        QCOMPARE(switchRequestBody(SwitchTarget::Item).size(), 64);
        QCOMPARE(switchRequestBody(SwitchTarget::ItemGroup),
                 QByteArray(R"(getupdateitemgroupflag={"type":"table","name":"Fees Voucher","data":})"));
        QCOMPARE(switchRequestBody(SwitchTarget::ItemGroup).size(), 69);
    }

    void orderAmountBodies_areFixedAndUnencoded() {
        QCOMPARE(orderAmountRequestBody(OrderAmountSetting::MinimumOrderAmount),
                 QByteArray(R"(setminimumorderamt={"type":"table","name":"Fees Voucher","data":})"));
        QCOMPARE(orderAmountRequestBody(OrderAmountSetting::MinimumOrderAmount).size(), 65);
        QCOMPARE(orderAmountRequestBody(OrderAmountSetting::DeliveryCharges),
                 QByteArray(R"(setdeliverycharges={"type":"table","name":"Fees Voucher","data":})"));
    }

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

    void orderAmountText_readsTheLeadingNumber_data() {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << u"150"_qs << u"150"_qs;
        QTest::newRow("fraction") << u"99.5"_qs << u"99.5"_qs;
        QTest::newRow("empty") << QString() << u"0"_qs;
        QTest::newRow("trailing letters") << u"12abc"_qs << u"12"_qs;
        QTest::newRow("letters") << u"abc"_qs << u"0"_qs;
        QTest::newRow("comma ends") << u"1,000"_qs << u"1"_qs;
        QTest::newRow("blank skipped") << u"1 000"_qs << u"1000"_qs;
        QTest::newRow("trailing zero") << u"7.50"_qs << u"7.5"_qs;
        QTest::newRow("negative") << u"-20"_qs << u"-20"_qs;
        QTest::newRow("two decimals") << u"150.00"_qs << u"150"_qs;
    }
    void orderAmountText_readsTheLeadingNumber() {
        QFETCH(QString, box);
        QFETCH(QString, expected);
        QCOMPARE(orderAmountText(box), expected);
    }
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
            requireAccepted(HttpReply{status, "error page"}, u"The store service"_qs);
            QVERIFY(accepted);
        } catch (const RequestNotAccepted& error) {
            QVERIFY(!accepted);
            QCOMPARE(error.number(), status);
            QCOMPARE(errorBoxText(error),
                     QStringLiteral("Error %1\r The store service did not accept the request "
                                    "(HTTP status %1).")
                         .arg(status));
        }
    }
};

QTEST_GUILESS_MAIN(TestManageRequests)
#include "tst_managerequests.moc"
