#pragma once

#include "platform/net/HttpClient.h"

#include <QByteArray>
#include <QString>

namespace orvane {

// The three request styles, each with exactly its headers in their order. All return the status and
// body as they came; the form post and push callers may ignore them. Failures to send throw HttpError.

// GET with "Accept: application/json".
HttpReply jsonDownload(HttpClient& client, const QByteArray& url);
// POST of one form field with the form content type and the service's expected User-Agent.
HttpReply formPost(HttpClient& client, const QByteArray& url, const QByteArray& body);
// POST of a JSON object to the push service, authorised by the server key.
HttpReply pushMessage(HttpClient& client, const QByteArray& url, const QString& serverKey,
                      const QByteArray& jsonBody);

// The service's "nothing for this request": the body is exactly "null", whatever the status.
bool isNothingReply(const HttpReply& reply);
// Only status 200 counts as a readable download.
inline bool isSuccessStatus(const HttpReply& reply) {
    return reply.status == 200;
}

} // namespace orvane
