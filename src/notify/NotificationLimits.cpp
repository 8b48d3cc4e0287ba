/*
 * Keeps notification texts within what may be sent, at two points: fitEdit shapes a box's text
 * after an edit, and notificationRefusal tests title and message before a send. Both measure in
 * code points through the same helpers and against the same maximum. Indices, such as the cursor,
 * count UTF-16 units instead, and the two must not be mixed: they differ as soon as an emoji
 * appears.
 */
#include "NotificationLimits.h"

#include <algorithm>

namespace orvane {

namespace {

// The C0 range, DEL and the C1 range (0x80 to 0x9F).
bool isControl(char16_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

// A pair of surrogates is one character and is never split.
bool startsPair(QStringView text, qsizetype i) {
    // The bounds test comes before text[i + 1] is read, so a high surrogate at the very end counts
    // as one character by itself.
    return text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
}

// The index just after the first n characters of text.
qsizetype indexAfterCharacters(QStringView text, qsizetype n) {
    qsizetype i = 0;
    // For "a", an emoji and "b", n = 2 gives index 3, as the emoji takes two units. A text shorter
    // than n gives its size.
    for (qsizetype count = 0; i < text.size() && count < n; ++count)
        i += startsPair(text, i) ? 2 : 1;
    return i;
}

// Control characters would reach the phone as escapes or boxes: the title keeps one line, the message
// its line breaks and tabs.
QString shownCharacters(QStringView text, NotificationBox box) {
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        const char16_t u = c.unicode();
        // A pasted "a\r\nb" becomes "a", two blanks and "b" in the title, and "a\nb" in the
        // message.
        const bool kept = !isControl(u) || (box == NotificationBox::Message && (u == u'\n' || u == u'\t'));
        if (kept)
            out += c;
        else if (box == NotificationBox::Title && (u == u'\n' || u == u'\r' || u == u'\t'))
            out += u' ';
    }
    return out;
}

QString boxName(NotificationBox box) {
    return box == NotificationBox::Title ? QStringLiteral("Title") : QStringLiteral("Message");
}

QString partName(NotificationBox box) {
    return box == NotificationBox::Title ? QStringLiteral("title") : QStringLiteral("message");
}

bool isBlank(const QString& text) {
    return text.trimmed().isEmpty();
}

} // namespace

qsizetype notificationMaxOf(NotificationBox box) {
    return box == NotificationBox::Title ? notificationTitleMax : notificationMessageMax;
}

qsizetype characterCount(QStringView text) {
    qsizetype count = 0;
    for (qsizetype i = 0; i < text.size(); ++count)
        i += startsPair(text, i) ? 2 : 1;
    return count;
}

QString lengthText(QStringView text, NotificationBox box) {
    return QStringLiteral("%1 / %2").arg(characterCount(text)).arg(notificationMaxOf(box));
}

// Compares the two texts from both ends to find what came in: "abef" turned into "abcdef" has head
// 2 and tail 2, so "cd" is the incoming part. While head and tail fit the maximum, that part alone
// is filtered and cut.
FittedEdit fitEdit(const QString& before, const QString& after, NotificationBox box) {
    const qsizetype max = notificationMaxOf(box);
    const qsizetype shorter = std::min(before.size(), after.size());
    qsizetype head = 0;
    while (head < shorter && before[head] == after[head])
        ++head;
    // Two emoji can share the high surrogate and differ in the low one. Stepping back puts the
    // whole pair into the incoming part.
    if (head > 0 && after[head - 1].isHighSurrogate())
        --head;
    qsizetype tail = 0;
    // The limit leaves out the head so that the two matches cannot overlap: "aa" turned into "aaa"
    // has head 2 and tail 0, which leaves one "a" as incoming.
    while (tail < shorter - head && before[before.size() - 1 - tail] == after[after.size() - 1 - tail])
        ++tail;
    // The same at the other end: a tail must not begin with the second half of a pair.
    if (tail > 0 && after[after.size() - tail].isLowSurrogate())
        --tail;

    const QStringView whole(after);
    const QString incoming = shownCharacters(whole.sliced(head, after.size() - head - tail), box);
    // With 98 title characters around the cursor, room is 2, and a pasted "wxyz" goes in as "wx".
    const qsizetype room = max - characterCount(whole.first(head)) - characterCount(whole.last(tail));
    if (room < 0) {
        // What was there already goes beyond the maximum (set from outside): keep its beginning.
        const QString all = shownCharacters(whole, box);
        const qsizetype end = indexAfterCharacters(all, max);
        // The last value is false when dropping control characters was enough to bring the text
        // within the maximum.
        return {all.first(end), end, end < all.size()};
    }
    // room counts characters, while kept counts UTF-16 units, as the cursor does.
    const qsizetype kept = indexAfterCharacters(incoming, room);
    QString text = whole.first(head).toString();
    text.append(QStringView(incoming).first(kept));
    text.append(whole.last(tail));
    return {text, head + kept, kept < incoming.size()};
}

QString cutNotice(NotificationBox box) {
    return QStringLiteral("Cut to %1 characters: the most a notification %2 can carry.")
        .arg(notificationMaxOf(box))
        .arg(partName(box));
}

std::optional<NotificationRefusal> notificationRefusal(const QString& title, const QString& message) {
    const auto refuse = [](NotificationBox box, const QString& text) {
        return std::optional<NotificationRefusal>(NotificationRefusal{box, text});
    };
    // The title is tested before the message, and the first fault found is the one reported.
    for (const auto& [box, text] :
         {std::pair{NotificationBox::Title, &title}, std::pair{NotificationBox::Message, &message}}) {
        if (isBlank(*text))
            return refuse(box, QStringLiteral("Type the notification's %1 in the %2 box. Nothing was sent.")
                                   .arg(partName(box), boxName(box)));
        // The count includes leading and trailing blanks, which the blank test ignored.
        const qsizetype count = characterCount(*text);
        if (count > notificationMaxOf(box))
            return refuse(box, QStringLiteral("The %1 box holds %2 characters; a notification %3 can carry "
                                              "at most %4. Shorten it; nothing was sent.")
                                   .arg(boxName(box))
                                   .arg(count)
                                   .arg(partName(box))
                                   .arg(notificationMaxOf(box)));
    }
    return std::nullopt;
}

QString notificationAudience(const QString& appName) {
    if (appName.trimmed().isEmpty())
        return QStringLiteral("every user of the store's app");
    return QStringLiteral("every user of the %1 app").arg(appName.trimmed());
}

} // namespace orvane
