/*
 * Checks the rules that keep a title within 100 characters and a message within 800, from the edit
 * in the box to the finished request body. fitEdit trims an edit, notificationRefusal decides
 * whether the texts may go out, and the two body builders show that texts at the maxima still fit
 * the payload. The limits count characters, while the cursor counts UTF-16 units, so several rows
 * use an emoji to tell the two apart. Each slot ending in _data fills the table from which the
 * slot of the same name fetches one row per run.
 */
#include "notify/NotificationLimits.h"
#include "notify/PushMessage.h"
#include "notify/PushV1.h"

#include <QTest>

using namespace orvane;

namespace {

const QString kEmoji = QStringLiteral("\U0001F389"); // one character, two UTF-16 units, four UTF-8 bytes

// The count is in pieces, not in UTF-16 units: 100 emoji give a string whose size() is 200.
QString times(const QString& piece, qsizetype n) {
    return piece.repeated(n);
}

} // namespace

// Lets the enum travel through the test table as a QVariant. The macro has to stand at global
// scope, outside the namespaces.
Q_DECLARE_METATYPE(orvane::NotificationBox)

class TestNotificationLimits : public QObject {
    Q_OBJECT

private slots:
    // Each row: the box's text before an edit and after it (as the box reports it), what the box then
    // holds, where the cursor goes and whether the edit was cut.
    void fitEdit_keepsTheBoxWithinItsMaximum_data() {
        QTest::addColumn<NotificationBox>("box");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<bool>("cut");
        const auto T = NotificationBox::Title;
        const auto M = NotificationBox::Message;
        const QString a99 = times(u"a"_qs, 99);
        const QString a100 = times(u"a"_qs, 100);
        QTest::newRow("typing under the maximum") << T << u"Sal"_qs << u"Sale"_qs << u"Sale"_qs << 4 << false;
        QTest::newRow("typing at the maximum") << T << a100 << a100 + u"b"_qs << a100 << 100 << true;
        // 99 characters leave room for one more, so only the x of xyz stays and the cursor ends at
        // 100.
        QTest::newRow("paste at the end, cut") << T << a99 << a99 + u"xyz"_qs << a99 + u"x"_qs << 100 << true;
        // The box holds 98 characters, which leaves room for two. X and Y go in after the a, Z is
        // dropped, and the cursor stands at 3 behind the Y. Cutting the end of the whole text
        // instead would lose characters that were already there.
        QTest::newRow("paste in the middle keeps the tail")
            << T << u"ab"_qs + times(u"c"_qs, 96) << u"a"_qs + u"XYZ"_qs + u"b"_qs + times(u"c"_qs, 96)
            << u"aXYb"_qs + times(u"c"_qs, 96) << 3 << true;
        // The text now holds 100 characters, so nothing is cut, but the cursor is at 101 because
        // the emoji takes two UTF-16 units.
        QTest::newRow("emoji counts once") << T << a99 << a99 + kEmoji << a99 + kEmoji << 101 << false;
        // The box is already full, so the emoji has to go as a whole. Half a surrogate pair would
        // not be a valid character.
        QTest::newRow("emoji never split")
            << T << a99 + u"b"_qs << a99 + u"b"_qs + kEmoji << a99 + u"b"_qs << 100 << true;
        // Each control character is replaced by one blank, so the length stays 14 and the edit
        // does not count as cut.
        QTest::newRow("title: line break and tab become blanks")
            << T << QString() << u"Big\nsale\ttoday"_qs << u"Big sale today"_qs << 14 << false;
        // Dropping characters that the box does not allow is not reported as a cut; the flag
        // stands for text lost to the maximum.
        QTest::newRow("message keeps line breaks, drops bell and DEL")
            << M << QString() << QStringLiteral("one\ntwo") + QChar(7) + QChar(0x7F) + u"\tthree"_qs
            << u"one\ntwo\tthree"_qs << 13 << false;
        QTest::newRow("set from outside beyond the maximum")
            << M << QString() << times(u"m"_qs, 900) << times(u"m"_qs, 800) << 800 << true;
        QTest::newRow("deleting") << T << u"Sale"_qs << u"Sal"_qs << u"Sal"_qs << 3 << false;
    }
    void fitEdit_keepsTheBoxWithinItsMaximum() {
        QFETCH(NotificationBox, box);
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(QString, kept);
        QFETCH(int, cursor);
        QFETCH(bool, cut);
        const FittedEdit fitted = fitEdit(before, after, box);
        QCOMPARE(fitted.text, kept);
        QCOMPARE(int(fitted.cursor), cursor);
        QCOMPARE(fitted.cut, cut);
        QVERIFY(characterCount(fitted.text) <= notificationMaxOf(box));
        // The counter shows the length after fitting, for example "4 / 100" for the title "Sale".
        QCOMPARE(lengthText(fitted.text, box),
                 QStringLiteral("%1 / %2").arg(characterCount(kept)).arg(notificationMaxOf(box)));
    }

    void refusal_namesTheBox_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("refusal"); // empty: may go out
        QTest::newRow("both given") << u"Sale"_qs << u"10% off"_qs << QString();
        // 100 emoji are 200 UTF-16 units and 400 UTF-8 bytes, yet they pass, so the refusal counts
        // characters as fitEdit does.
        QTest::newRow("both at the maximum") << times(kEmoji, 100) << times(u"m"_qs, 800) << QString();
        QTest::newRow("empty title")
            << QString() << u"10% off"_qs
            << u"Type the notification's title in the Title box. Nothing was sent."_qs;
        QTest::newRow("blank title")
            << u"   "_qs << u"10% off"_qs
            << u"Type the notification's title in the Title box. Nothing was sent."_qs;
        QTest::newRow("empty message")
            << u"Sale"_qs << QString()
            << u"Type the notification's message in the Message box. Nothing was sent."_qs;
        // Line breaks alone count as blank, although the message box keeps them while typing.
        QTest::newRow("message of line breaks")
            << u"Sale"_qs << u"\n\n"_qs
            << u"Type the notification's message in the Message box. Nothing was sent."_qs;
        QTest::newRow("both empty: the title first")
            << QString() << QString()
            << u"Type the notification's title in the Title box. Nothing was sent."_qs;
        QTest::newRow("title too long")
            << times(u"t"_qs, 101) << u"m"_qs
            << u"The Title box holds 101 characters; a notification title can carry "
               "at most 100. Shorten it; nothing was sent."_qs;
        QTest::newRow("message too long (10,000)")
            << u"Sale"_qs << times(u"m"_qs, 10000)
            << u"The Message box holds 10000 characters; a notification message can carry at most 800. "
               "Shorten it; nothing was sent."_qs;
    }
    void refusal_namesTheBox() {
        QFETCH(QString, title);
        QFETCH(QString, message);
        QFETCH(QString, refusal);
        const auto refused = notificationRefusal(title, message);
        // No refusal is turned into an empty string, which matches the empty column of the rows
        // that may go out.
        QCOMPARE(refused ? refused->text : QString(), refusal);
    }

    // The costliest characters the boxes let through, at both maxima, in both request forms: the whole
    // request stays under the provider's 4096-byte payload with room for what the service adds.
    void maxima_keepTheRequestUnderThePayloadLimit_data() {
        QTest::addColumn<QString>("piece");
        QTest::newRow("emoji (4 bytes)") << kEmoji;
        QTest::newRow("quotation mark (escaped, 2 bytes)") << u"\""_qs;
        QTest::newRow("Devanagari (3 bytes)") << u"म"_qs;
    }
    void maxima_keepTheRequestUnderThePayloadLimit() {
        QFETCH(QString, piece);
        // 500 and 5000 pieces are well past both maxima, so fitEdit cuts the texts to exactly 100
        // and 800 characters, the longest the boxes can hold.
        const QString title = fitEdit(QString(), times(piece, 500), NotificationBox::Title).text;
        const QString message = fitEdit(QString(), times(piece, 5000), NotificationBox::Message).text;
        QCOMPARE(characterCount(title), notificationTitleMax);
        QCOMPARE(characterCount(message), notificationMessageMax);
        QVERIFY(!notificationRefusal(title, message));
        const QString topic = u"1234567890"_qs;
        // The bound is 4096 - 256 = 3840 bytes. The emoji row is the tightest: 900 characters of 4
        // bytes take 3600, which leaves 240 for the topic, the keys and the punctuation. Raising a
        // maximum or adding fields to either form uses up that rest.
        for (const QByteArray& body :
             {pushMessageBody(topic, title, message), v1MessageBody(topic, title, message)})
            QVERIFY2(body.size() <= 4096 - 256, QByteArray::number(body.size()).constData());
    }

    void audience_namesTheApp() {
        QCOMPARE(notificationAudience(u"Corner Grocer"_qs), u"every user of the Corner Grocer app"_qs);
        // Without a store name the sentence falls back to a general wording instead of leaving a
        // gap.
        QCOMPARE(notificationAudience(QString()), u"every user of the store's app"_qs);
    }
};

QTEST_GUILESS_MAIN(TestNotificationLimits)
#include "tst_notificationlimits.moc"
