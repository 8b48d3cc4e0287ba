#include "Requests.h"

namespace orvane {

HttpReply jsonDownload(HttpClient& client, const QByteArray& url) {
    return client.send("GET", url, {{"Accept", "application/json"}});
}

HttpReply jsonDownload(HttpClient& client, const QByteArray& url, ReplyReader& reader) {
    return client.send("GET", url, {{"Accept", "application/json"}}, reader);
}

HttpReply formPost(HttpClient& client, const QByteArray& url, const QByteArray& body) {
    return client.send(
        "POST", url, {{"Content-Type", "application/x-www-form-urlencoded"}, {"User-Agent", "Firefox 3.6.4"}},
        body);
}

HttpReply pushMessage(HttpClient& client, const QByteArray& url, const QString& serverKey,
                      const QByteArray& jsonBody) {
    return client.send("POST", url,
                       {{"Authorization", "key=" + serverKey.toUtf8()}, {"Content-Type", "application/json"}},
                       jsonBody);
}

bool isNothingReply(const HttpReply& reply) {
    return reply.body == "null";
}

} // namespace orvane
