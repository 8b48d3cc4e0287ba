#pragma once

#include <QString>
#include <optional>

namespace orvane {

// The push service delivers a notification message of at most 4096 bytes. A character of the boxes
// costs at most 4 bytes in the request (UTF-8 of a character beyond the BMP; a quotation mark, backslash,
// line break or tab escaped takes 2, and other control characters never reach the boxes), so
// 100 + 800 characters take at most 3600 bytes; with the request's own keys and the store's topic (about
// 130 bytes) that leaves some 350 bytes for what the service adds on its way to the phones.
inline constexpr qsizetype notificationTitleMax = 100;
inline constexpr qsizetype notificationMessageMax = 800;

enum class NotificationBox { Title, Message };

qsizetype notificationMaxOf(NotificationBox box);

// Characters as the owner counts them: one per code point, so an emoji counts once.
qsizetype characterCount(QStringView text);

// "n / max" under a box.
QString lengthText(QStringView text, NotificationBox box);

// What a box holds after an edit turned `before` into `after`: characters a notification cannot show are
// dropped from what came in (the title also turns line breaks and tabs into blanks), and what goes beyond
// the box's maximum is cut from the end of what came in, so typed text before and after the cursor stays.
struct FittedEdit {
    QString text;
    qsizetype cursor = 0; // where what came in now ends (an index into text)
    bool cut = false;     // characters were cut for the maximum
};
FittedEdit fitEdit(const QString& before, const QString& after, NotificationBox box);

// The notice shown when an edit was cut to the maximum.
QString cutNotice(NotificationBox box);

// Why a title and message may not go out, naming the box; nothing when they may. A text of blanks counts
// as empty: the phone would show nothing.
struct NotificationRefusal {
    NotificationBox box;
    QString text;
};
std::optional<NotificationRefusal> notificationRefusal(const QString& title, const QString& message);

// Whom a notification reaches: "every user of the <app> app".
QString notificationAudience(const QString& appName);

} // namespace orvane
