#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <utility>

namespace standin {

using HeaderList = QList<std::pair<QByteArray, QByteArray>>;

// One request as it arrived on the wire.
struct Request {
    QByteArray method;
    QByteArray target; // path and query exactly as sent
    QByteArray path;
    QByteArray query; // without "?", still percent-encoded
    HeaderList headers;
    QByteArray body;
    bool tls = false;

    QByteArray header(const QByteArray& name) const {
        for (const auto& [n, v] : headers)
            if (n.compare(name, Qt::CaseInsensitive) == 0)
                return v;
        return {};
    }
};

// How the reply goes out: whole, or damaged on purpose for tests of the client.
enum class Delivery {
    Normal,
    Cut,     // announces the full Content-Length, sends half, then closes
    Drop,    // chunked, sends half, then resets the connection
    Silent,  // never answers; the connection stays open
    Trickle, // sends a few bytes at a time
};

struct Response {
    int status = 200;
    QByteArray contentType = "application/json; charset=utf-8";
    HeaderList headers; // further headers, after Content-Type
    QByteArray body;
    // For very large bodies: called until it gives an empty chunk; sent with chunked encoding.
    std::function<QByteArray()> stream;
    Delivery delivery = Delivery::Normal;
    int trickleBytes = 16;
    int trickleIntervalMs = 100;
};

} // namespace standin
