#pragma once

#include <QByteArray>
#include <QString>

namespace orvane {

struct HttpReply;
class ServiceAccount;

// Whether the push service's current interface takes this as a topic name: [a-zA-Z0-9-_.~%]+.
bool isAllowedTopic(const QString& topic);

// The current interface's send address: the base URL, "/v1/projects/", the project (percent-encoded)
// and "/messages:send".
QByteArray v1SendUrl(const QByteArray& baseUrl, const QString& projectId);

// The send body in UTF-8, without blanks between the tokens:
// {"message":{"topic":"<topic>","notification":{"title":"<title>","body":"<message>"},
// "android":{"collapse_key":"type_a"}}}
QByteArray v1MessageBody(const QString& topic, const QString& title, const QString& message);

// Throws PushNotAccepted unless the reply is 200 with the message's "name", saying what the service
// reported: the access token or the service account refused, the project unknown, the message
// refused (with the service's own words), or the service busy.
void requireV1Accepted(const HttpReply& reply, const ServiceAccount& account);

} // namespace orvane
