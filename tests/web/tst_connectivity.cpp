/*
 * Checks that an answer forced on Connectivity stands in for the real check until std::nullopt
 * ends the forcing.
 */
#include "platform/net/Connectivity.h"

#include <QTest>

using namespace orvane;

class TestConnectivity : public QObject {
    Q_OBJECT

private slots:
    // The forced answer is set through a static call, so it would reach the next test if it were
    // not lifted here.
    void cleanup() { Connectivity::forceForTests(std::nullopt); }

    void forcedAnswer_isTheAnswer_data() {
        QTest::addColumn<bool>("answer");
        QTest::newRow("connected") << true;
        QTest::newRow("not connected") << false;
    }
    void forcedAnswer_isTheAnswer() {
        QFETCH(bool, answer);
        Connectivity::forceForTests(answer);
        QCOMPARE(Connectivity::isConnected(), answer);
        QCOMPARE(Connectivity::isConnected(), answer);
    }

    void realCheck_answersAgainOnceTheForcingEnds() {
        const bool real = Connectivity::isConnected();
        // Forcing the opposite of the real answer makes the two distinguishable whether or not the
        // machine is connected.
        Connectivity::forceForTests(!real);
        QCOMPARE(Connectivity::isConnected(), !real);
        Connectivity::forceForTests(std::nullopt);
        QCOMPARE(Connectivity::isConnected(), real);
    }
};

QTEST_GUILESS_MAIN(TestConnectivity)
#include "tst_connectivity.moc"
