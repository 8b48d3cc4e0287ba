/*
 * Checks how request addresses are put together from the settings and from values that need
 * escaping, and how a reply meaning "nothing" is recognised. Percent encoding is tested alone
 * first, then through whole addresses, where a wrongly escaped value would change the path or the
 * query. The expected addresses are written out in full, so a change to a fixed path, a parameter
 * name or the parameter order fails here. No request is sent.
 */
#include "startup/Settings.h"
#include "web/Requests.h"
#include "web/ServiceAddress.h"

#include <QTest>

using namespace orvane;
using namespace Qt::Literals::StringLiterals;

class TestServiceAddress : public QObject {
    Q_OBJECT

    static Settings settings() {
        // The host carries a port, which must come through unescaped in the addresses built on it.
        // The push endpoint is a complete address of its own and takes nothing from the host.
        Settings s;
        s.serviceHost = u"shop.example:8443"_s;
        s.pushEndpoint = u"https://push.example/fcm/send"_s;
        return s;
    }

private slots:
    void percentEncode_keepsUnreservedAndEncodesEveryOtherByte_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("encoded");
        QTest::newRow("letters and digits") << u"Abc123"_s << QByteArray("Abc123");
        QTest::newRow("unreserved marks") << u"-._~"_s << QByteArray("-._~");
        QTest::newRow("ampersand") << u"&"_s << QByteArray("%26");
        QTest::newRow("hash") << u"#"_s << QByteArray("%23");
        // A plus sign left as it is would be read as a blank by a server that decodes the query as
        // form data.
        QTest::newRow("plus") << u"+"_s << QByteArray("%2B");
        QTest::newRow("percent") << u"%"_s << QByteArray("%25");
        QTest::newRow("blank") << u" "_s << QByteArray("%20");
        QTest::newRow("equals and question") << u"=?"_s << QByteArray("%3D%3F");
        QTest::newRow("slash") << u"/"_s << QByteArray("%2F");
        QTest::newRow("quote") << u"\""_s << QByteArray("%22");
        // The bytes of the UTF-8 form are encoded, not the characters: U+00E9 is the two bytes C3
        // A9 and so gives two escapes.
        QTest::newRow("e acute") << u"é"_s << QByteArray("%C3%A9");
        QTest::newRow("euro") << u"€"_s << QByteArray("%E2%82%AC");
        // QString holds this character as two surrogates. They have to be joined into one code
        // point before encoding, which gives four UTF-8 bytes and not two groups of three.
        QTest::newRow("emoji") << u"😀"_s << QByteArray("%F0%9F%98%80");
        QTest::newRow("empty") << QString() << QByteArray();
        QTest::newRow("line feed") << u"\n"_s << QByteArray("%0A");
    }
    void percentEncode_keepsUnreservedAndEncodesEveryOtherByte() {
        QFETCH(QString, value);
        QFETCH(QByteArray, encoded);
        QCOMPARE(percentEncode(value), encoded);
    }

    void addresses_areSchemeHostFixedTextsAndEncodedValues_data() {
        QTest::addColumn<QByteArray>("address");
        QTest::addColumn<QByteArray>("expected");
        const ServiceAddress a(settings());
        // Unescaped, the "&" would end the password and start another parameter, and the "#" would
        // cut off the rest as a fragment.
        QTest::newRow("sign-in")
            << a.signIn(u"105"_s, u"p&w#1"_s)
            << QByteArray("https://shop.example:8443/order/testapi/orvane.php?type=getappidlogin"
                          "&companyid=105&cloudpassword=p%26w%231");
        QTest::newRow("orders")
            << a.allOrders(u"12"_s)
            << QByteArray("https://shop.example:8443/order/testapi/json.php?type=getloadallmyorder"
                          "&companyid=12");
        // The leading zeros must survive, so the id is handled as text and never turned into a
        // number.
        QTest::newRow("items") << a.allItems(u"0012"_s)
                               << QByteArray(
                                      "https://shop.example:8443/order/testapi/orvane.php?type=getloaditems"
                                      "&companyid=0012");
        // An empty id still leaves its parameter in the address, with nothing after the equals
        // sign.
        QTest::newRow("items, empty id") << a.allItems(QString())
                                         << QByteArray("https://shop.example:8443/order/testapi/orvane.php"
                                                       "?type=getloaditems&companyid=");
        QTest::newRow("groups") << a.allItemGroups(u"105"_s)
                                << QByteArray("https://shop.example:8443/order/testapi/orvane.php"
                                              "?type=getloaditemgroup&companyid=105");
        // The company id stands twice in these addresses, as a folder in the path and as a query
        // value. The minus sign is an unreserved character and stays as it is.
        QTest::newRow("switch item") << a.switchItem(u"105"_s, u"-3"_s)
                                     << QByteArray(
                                            "https://shop.example:8443/order/105/delorder.php?companyid=105"
                                            "&batchid=-3");
        QTest::newRow("switch group")
            << a.switchGroup(u"105"_s, u"7"_s)
            << QByteArray("https://shop.example:8443/order/105/delorder.php?companyid=105"
                          "&itemgroupid=7");
        QTest::newRow("minimum order amount")
            << a.minimumOrderAmount(u"00105"_s, u"99.5"_s)
            << QByteArray("https://shop.example:8443/order/00105/delorder.php?companyid=00105&orderamt=99.5");
        // A raw slash in the id would split the folder into two path segments, so it must be
        // encoded in the path as well as in the query.
        QTest::newRow("delivery charges")
            << a.deliveryCharges(u"a/b"_s, u"20"_s)
            << QByteArray("https://shop.example:8443/order/a%2Fb/delorder.php?companyid=a%2Fb&charges=20");
        QTest::newRow("push") << a.push() << QByteArray("https://push.example/fcm/send");
    }
    void addresses_areSchemeHostFixedTextsAndEncodedValues() {
        QFETCH(QByteArray, address);
        QFETCH(QByteArray, expected);
        QCOMPARE(address, expected);
    }

    // An empty endpoint setting falls back to the default, which is read from Settings here so
    // that the test follows a change to it.
    void pushAddress_defaultsToThePushServiceWhenUnset() {
        Settings s = settings();
        s.pushEndpoint.clear();
        QCOMPARE(ServiceAddress(s).push(), Settings::defaultPushEndpoint().toUtf8());
    }

    void nothingReply_isExactlyFourLowerCaseLetters_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("nothing");
        QTest::newRow("null") << QByteArray("null") << true;
        QTest::newRow("NULL") << QByteArray("NULL") << false;
        QTest::newRow("blank around") << QByteArray(" null ") << false;
        QTest::newRow("quoted") << QByteArray("\"null\"") << false;
        QTest::newRow("empty") << QByteArray() << false;
    }
    void nothingReply_isExactlyFourLowerCaseLetters() {
        QFETCH(QByteArray, body);
        QFETCH(bool, nothing);
        // The status is 500 in every row, yet "null" still counts as nothing, so the body decides
        // and a failure status doesn't prevent it.
        QCOMPARE(isNothingReply(HttpReply{500, body}), nothing);
    }
};

QTEST_GUILESS_MAIN(TestServiceAddress)
#include "tst_serviceaddress.moc"
