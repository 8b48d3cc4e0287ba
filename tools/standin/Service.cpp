/*
 * Answers the HTTP calls of a shop's order service and of a push provider from one store held in
 * memory. A request under the control prefix reads or changes that store, the planned faults and
 * the request log. Any other request is logged, named as an endpoint by its path and query, and
 * answered by building the normal reply first and then letting the first matching fault alter it.
 * The current push interface accepts only bearer tokens that the token endpoint has put in
 * m_tokens, so a client has to fetch a token before it sends.
 */
#include "Service.h"

#include "SampleStore.h"

#include <QDateTime>
#include <QFile>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <memory>

namespace standin {

using namespace Qt::Literals::StringLiterals;

namespace {

QByteArray compact(const QJsonArray& array) {
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}
QByteArray compact(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// Sets only the status and body; a caller that needs another content type, a stream or a special
// delivery changes the result afterwards.
Response json(const QByteArray& body, int status = 200) {
    Response r;
    r.status = status;
    r.body = body;
    return r;
}

// An error as the current push interface (and Google APIs in general) word it.
Response apiError(int status, const QString& statusText, const QString& message,
                  const QString& fcmErrorCode = {}) {
    // The status goes both into the body as "code" and into the reply itself, so the two agree.
    // The details array appears only when an FCM error code is given.
    QJsonObject error{{u"code"_s, status}, {u"message"_s, message}, {u"status"_s, statusText}};
    if (!fcmErrorCode.isEmpty())
        error.insert(u"details"_s, QJsonArray{QJsonObject{
                                       {u"@type"_s, u"type.googleapis.com/google.firebase.fcm.v1.FcmError"_s},
                                       {u"errorCode"_s, fcmErrorCode}}});
    return json(compact(QJsonObject{{u"error"_s, error}}), status);
}

// The status is 400 whatever the error name; callers pass a name such as invalid_scope where
// invalid_grant does not fit.
Response invalidGrant(const QString& why, const QString& error = u"invalid_grant"_s) {
    return json(compact(QJsonObject{{u"error"_s, error}, {u"error_description"_s, why}}), 400);
}

// Used for a missing, unknown or outlived token and for the "expired" fault, so a forced expiry
// reads the same as a real one.
const QString kExpiredToken =
    u"Request had invalid authentication credentials. Expected OAuth 2 access token, login cookie or other "
    "valid authentication credential."_s;

// A part of a JSON Web Token: base64url without padding.
std::optional<QByteArray> fromBase64Url(const QByteArray& part) {
    // Qt's decoder accepts correct padding, so "=" has to be turned down here. An empty part
    // counts as malformed too: the middle part of "a..b" gives nullopt.
    if (part.isEmpty() || part.contains('='))
        return std::nullopt;
    // Without the abort option Qt skips characters outside the alphabet and decodes the rest, so a
    // damaged part would pass as different bytes.
    const auto decoded = QByteArray::fromBase64Encoding(part, QByteArray::Base64UrlEncoding |
                                                                  QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return *decoded;
}

// The "+" in the pattern needs at least one character, so a message without a topic fails here as
// an empty string. A slash is not in the set: "news" passes and "/topics/news" does not.
bool isAllowedTopic(const QString& topic) {
    static const QRegularExpression pattern(u"^[a-zA-Z0-9\\-_.~%]+$"_s);
    return pattern.match(topic).hasMatch();
}

Response text(const QByteArray& body, int status) {
    Response r = json(body, status);
    r.contentType = "text/html; charset=UTF-8";
    return r;
}

// Percent escapes are decoded, so "%3A" compares equal to ":", but a "+" stays a plus sign. A
// missing key gives an empty string.
QString value(const QUrlQuery& query, const QString& key) {
    return query.queryItemValue(key, QUrl::FullyDecoded);
}

} // namespace

// m_initial is the state that a reset goes back to, while m_store changes with requests.
// Initialisers run in the order the class declares its members, so m_initial must be declared
// first, or it would copy a store already moved from.
Service::Service(Store store) : m_initial(store), m_store(std::move(store)) {}

// Until an account is set, the token endpoint answers a POST with 404, and no access token can be
// issued.
void Service::setServiceAccount(TestServiceAccount account) {
    m_account = std::move(account);
}

// Returns the name that both serve and the faults go by. "unknown" means a known path with an
// unexpected query, which serve answers with null; an empty name means the path itself is not
// known, which handle answers with 404.
QString Service::endpointOf(const Request& request, const QUrlQuery& query) {
    const QString type = value(query, u"type"_s);
    if (request.path == "/order/testapi/orvane.php") {
        if (type == u"getappidlogin")
            return u"signin"_s;
        if (type == u"getloaditems")
            return u"items"_s;
        if (type == u"getloaditemgroup")
            return u"groups"_s;
        return u"unknown"_s;
    }
    if (request.path == "/order/testapi/json.php")
        return type == u"getloadallmyorder" ? u"orders"_s : u"unknown"_s;
    if (request.path.startsWith("/order/") && request.path.endsWith("/delorder.php")) {
        // All four changes share one path, so the parameter present decides, and the order of
        // these tests matters: a query with both batchid and charges is a switchitem.
        if (query.hasQueryItem(u"batchid"_s))
            return u"switchitem"_s;
        if (query.hasQueryItem(u"itemgroupid"_s))
            return u"switchgroup"_s;
        if (query.hasQueryItem(u"orderamt"_s))
            return u"orderamount"_s;
        if (query.hasQueryItem(u"charges"_s))
            return u"charges"_s;
        return u"unknown"_s;
    }
    if (request.path == "/fcm/send")
        return u"push"_s;
    if (request.path == "/token")
        return u"token"_s;
    if (request.path.startsWith("/v1/projects/") && request.path.endsWith("/messages:send"))
        return u"pushv1"_s;
    return {};
}

void Service::record(const Request& request) {
    QJsonArray headers;
    for (const auto& [name, val] : request.headers)
        headers.append(QJsonArray{QString::fromLatin1(name), QString::fromLatin1(val)});
    // The body is stored as base64 because it may hold bytes that are not valid text. Headers are
    // kept as pairs in a list, so their order and repeated names survive.
    m_requests.append(QJsonObject{{u"method"_s, QString::fromLatin1(request.method)},
                                  {u"target"_s, QString::fromLatin1(request.target)},
                                  {u"path"_s, QString::fromLatin1(request.path)},
                                  {u"query"_s, QString::fromLatin1(request.query)},
                                  {u"headers"_s, headers},
                                  {u"body"_s, QString::fromLatin1(request.body.toBase64())},
                                  {u"tls"_s, request.tls}});
}

Response Service::handle(const Request& request) {
    // Control requests leave before the log and the faults, so they do not show up among the
    // recorded requests, and an "any" fault cannot block the call that clears it.
    if (request.path.startsWith("/__standin/"))
        return control(request);
    record(request);
    const QUrlQuery query(QString::fromLatin1(request.query));
    const QString endpoint = endpointOf(request, query);
    // Unknown paths still pass through the faults, under the name "other".
    if (endpoint.isEmpty())
        return withFault(u"other"_s, text("<h1>Not Found</h1>", 404), nullptr);
    return serve(endpoint, request, query);
}

Response Service::serve(const QString& endpoint, const Request& request, const QUrlQuery& query) {
    const QString company = value(query, u"companyid"_s);
    if (endpoint == u"signin") {
        // An empty appId matches nothing, so a store without one refuses every sign-in, even when
        // companyid is empty as well. A refusal is the body null with status 200, not an error
        // status.
        const bool match = !m_store.appId.isEmpty() && company == m_store.appId &&
                           value(query, u"cloudpassword"_s) == m_store.cloudPassword;
        if (!match)
            return withFault(endpoint, json("null"), nullptr);
        const QJsonArray rows{m_store.company};
        return withFault(endpoint, json(compact(rows)), &rows);
    }
    if (endpoint == u"orders" || endpoint == u"items" || endpoint == u"groups") {
        if (!m_store.isCompany(company))
            return withFault(endpoint, json("null"), nullptr);
        // Orders have three sources, tried in this order: a reply file, generated lines, then the
        // list in the store.
        if (endpoint == u"orders" && !m_store.ordersReplyFile.isEmpty()) {
            auto file = std::make_shared<QFile>(m_store.ordersReplyFile);
            if (!file->open(QIODevice::ReadOnly))
                return withFault(endpoint, json("null"), nullptr);
            // Faults are applied to an empty body first. If one puts in a body of its own, the
            // stream is not attached; a fault that only changes the delivery or status leaves the
            // body empty, and the file is still streamed with that change.
            Response r = withFault(endpoint, json({}), nullptr);
            // The lambda shares ownership of the open file, which keeps it alive after this method
            // returns. Each call reads at most 1 MiB, and the end of the file gives an empty
            // piece.
            if (r.body.isEmpty())
                r.stream = [file] { return file->read(1 << 20); };
            return r;
        }
        if (endpoint == u"orders" && m_store.generatedOrders) {
            // The settings are copied and each request gets a new writer, so every answer starts
            // at the first line and later changes to the store do not alter one already under way.
            const GeneratedOrders g = *m_store.generatedOrders;
            auto writer =
                std::make_shared<OrderLineWriter>(g.seed, g.lines, g.today, m_store.items, g.spread);
            // Lines added since go in before the closing bracket.
            QByteArray added = compact(m_store.addedOrders);
            // Strips the outer brackets: "[{a},{b}]" becomes "{a},{b}", and "[]" becomes an empty
            // string, which the stream below takes as nothing to add.
            added = added.mid(1, added.size() - 2);
            Response r = withFault(endpoint, json({}), nullptr);
            if (r.body.isEmpty())
                r.stream = [writer, added, anyLine = g.lines > 0] {
                    QByteArray piece = writer->next(1 << 20);
                    // Takes the closing bracket off the last piece, adds the extra lines and
                    // closes the array again. The comma is needed only after generated lines: with
                    // none, "[" must be followed directly by the first added line. The writer's
                    // next call then gives an empty piece, which passes through unchanged.
                    if (!added.isEmpty() && piece.endsWith(']')) {
                        piece.chop(1);
                        piece += (anyLine ? QByteArray(",") : QByteArray()) + added + ']';
                    }
                    return piece;
                };
            return r;
        }
        // Refers to the store's own array without copying it. The rows go along with the finished
        // body so that the "object" and "nullmember" faults can build their reply from them.
        const QJsonArray& rows = endpoint == u"orders"  ? m_store.orders
                                 : endpoint == u"items" ? m_store.items
                                                        : m_store.groups;
        return withFault(endpoint, json(compact(rows)), &rows);
    }
    if (endpoint == u"switchitem" || endpoint == u"switchgroup") {
        // The service names the store in the path and in the query; both must be this store.
        const QByteArray pathId = request.path.mid(7, request.path.size() - 7 - 13);
        const QString pathCompany = QUrl::fromPercentEncoding(pathId);
        bool done = false;
        if (m_store.isCompany(company) && m_store.isCompany(pathCompany))
            done = endpoint == u"switchitem" ? m_store.switchItem(value(query, u"batchid"_s))
                                             : m_store.switchGroup(value(query, u"itemgroupid"_s));
        // A failed switch differs only in the body; the status is 200 either way.
        return withFault(endpoint, json(done ? "{\"status\":\"1\"}" : "{\"status\":\"0\"}"), nullptr);
    }
    if (endpoint == u"orderamount" || endpoint == u"charges") {
        bool done = false;
        if (m_store.isCompany(company)) {
            const QString key = endpoint == u"orderamount" ? u"minimumorder"_s : u"deliverycharges"_s;
            // The amount is stored as the text that came in, with no check that it is a number. It
            // lands in the company row, so the next successful sign-in returns it.
            m_store.company.insert(key,
                                   value(query, endpoint == u"orderamount" ? u"orderamt"_s : u"charges"_s));
            done = true;
        }
        return withFault(endpoint, json(done ? "{\"status\":\"1\"}" : "{\"status\":\"0\"}"), nullptr);
    }
    // The push is handled before withFault runs, so a message that was accepted stays recorded
    // even when a fault replaces the answer.
    if (endpoint == u"push")
        return withFault(endpoint, push(request), nullptr);
    if (endpoint == u"token")
        return withFault(endpoint, token(request), nullptr);
    if (endpoint == u"pushv1") {
        // pushV1 fills this only when it accepts the message; empty means it was refused and there
        // is nothing to record.
        QJsonObject accepted;
        Response normal = pushV1(request, accepted);
        // Copied now because normal is moved away on the next line, and the comparison below needs
        // the body as it was before a fault.
        const QByteArray normalBody = normal.body;
        Response r = withFault(endpoint, std::move(normal), nullptr);
        // A message counts as sent only when the answer that went out says so.
        if (!accepted.isEmpty() && r.status == 200 && r.body == normalBody)
            m_store.pushes.append(accepted);
        return r;
    }
    return withFault(endpoint, json("null"), nullptr);
}

// Answers as the push service's legacy send interface does.
Response Service::push(const Request& request) {
    if (request.method != "POST")
        return text("<HTML><BODY><H1>Method Not Allowed</H1></BODY></HTML>", 405);
    if (request.header("Authorization") != "key=" + m_store.serverKey.toUtf8())
        return text(
            "<HTML>\n<HEAD>\n<TITLE>The request's Authentication (Server-) Key contained an invalid or "
            "ill-formed "
            "FCM-Token (a.k.a. IID-Token).</TITLE>\n</HEAD>\n<BODY BGCOLOR=\"#FFFFFF\" TEXT=\"#000000\">\n"
            "<H1>Unauthorized</H1>\n<H2>Error 401</H2>\n</BODY>\n</HTML>\n",
            401);
    if (!request.header("Content-Type").startsWith("application/json"))
        return text("Content-Type must be application/json\n", 400);
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(request.body, &error);
    if (!doc.isObject())
        return text("JSON_PARSING_ERROR: " + error.errorString().toUtf8() + "\n", 400);
    const QJsonObject message = doc.object();
    const QString to = message.value(u"to"_s).toString();
    // Only the presence of registration_ids is checked; such a message is recorded with an empty
    // "to".
    if (to.isEmpty() && !message.contains(u"registration_ids"_s))
        return text("to\n", 400);
    const QJsonObject notification = message.value(u"notification"_s).toObject();
    // A member missing from the message is Undefined, and QJsonObject leaves such a key out
    // instead of storing null. "raw" keeps the whole body for anything not picked out here.
    m_store.pushes.append(QJsonObject{{u"to"_s, to},
                                      {u"collapse_key"_s, message.value(u"collapse_key"_s)},
                                      {u"title"_s, notification.value(u"title"_s)},
                                      {u"body"_s, notification.value(u"body"_s)},
                                      {u"raw"_s, QString::fromUtf8(request.body)}});
    // The counter is shared with pushV1, so numbers do not repeat between the two interfaces.
    const qint64 id = m_nextMessageId++;
    // A topic message gets a single message_id; anything else gets the multicast form with counts
    // and a results list.
    if (to.startsWith(u"/topics/"))
        return json(compact(QJsonObject{{u"message_id"_s, double(id)}}));
    return json(compact(
        QJsonObject{{u"multicast_id"_s, double(id)},
                    {u"success"_s, 1},
                    {u"failure"_s, 0},
                    {u"canonical_ids"_s, 0},
                    {u"results"_s, QJsonArray{QJsonObject{{u"message_id"_s, u"0:%1%standin"_s.arg(id)}}}}}));
}

// Answers as the push provider's token endpoint does for a service account's signed request.
Response Service::token(const Request& request) {
    if (request.method != "POST")
        return text("<h1>Method Not Allowed</h1>", 405);
    if (!m_account)
        return text("<h1>Not Found</h1>", 404);
    if (!request.header("Content-Type").startsWith("application/x-www-form-urlencoded"))
        return invalidGrant(u"Bad Request: the body must be a form"_s, u"invalid_request"_s);
    const QUrlQuery form(QString::fromLatin1(request.body));
    if (value(form, u"grant_type"_s) != u"urn:ietf:params:oauth:grant-type:jwt-bearer")
        return invalidGrant(u"Invalid grant_type: "_s + value(form, u"grant_type"_s),
                            u"unsupported_grant_type"_s);
    const QList<QByteArray> parts = value(form, u"assertion"_s).toLatin1().split('.');
    if (parts.size() != 3)
        return invalidGrant(
            u"Invalid JWT: Token must be a short-lived token and in a reasonable timeframe"_s);
    const auto headerText = fromBase64Url(parts[0]);
    const auto claimsText = fromBase64Url(parts[1]);
    const auto signature = fromBase64Url(parts[2]);
    if (!headerText || !claimsText || !signature)
        return invalidGrant(u"Invalid JWT: parts must be base64url without padding"_s);
    // Text that is not a JSON object gives an empty object here, which then fails the alg and typ
    // check or the issuer check below.
    const QJsonObject header = QJsonDocument::fromJson(*headerText).object();
    const QJsonObject claims = QJsonDocument::fromJson(*claimsText).object();
    if (header.value(u"alg"_s) != u"RS256"_s || header.value(u"typ"_s) != u"JWT"_s)
        return invalidGrant(u"Invalid JWT header: alg must be RS256 and typ JWT"_s);
    if (header.value(u"kid"_s) != m_account->privateKeyId())
        return invalidGrant(u"Invalid JWT Signature."_s);
    if (claims.value(u"iss"_s) != m_account->clientEmail())
        return invalidGrant(u"Invalid JWT: the issuer is not a known service account"_s, u"invalid_client"_s);
    if (claims.value(u"scope"_s) != u"https://www.googleapis.com/auth/firebase.messaging"_s)
        return invalidGrant(u"Invalid OAuth scope or ID token audience provided."_s, u"invalid_scope"_s);
    if (claims.value(u"aud"_s) != m_account->tokenUri())
        return invalidGrant(u"Invalid JWT: the audience is not the token endpoint"_s);
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const QJsonValue iat = claims.value(u"iat"_s);
    const QJsonValue exp = claims.value(u"exp"_s);
    // Both times must be JSON numbers, not quoted ones. With now = 1000000, an iat up to 1000300
    // is accepted to allow for clock drift, and exp must be at least 1000001. An iat of 1000000
    // allows an exp up to 1003600, one hour later.
    if (!iat.isDouble() || !exp.isDouble() || iat.toDouble() > double(now + 300) ||
        exp.toDouble() <= double(now) || exp.toDouble() - iat.toDouble() > 3600 ||
        exp.toDouble() <= iat.toDouble())
        return invalidGrant(
            u"Invalid JWT: Token must be a short-lived token (60 minutes) and in a reasonable "
            "timeframe. Check your iat and exp values in the JWT claim."_s);
    // The signature covers the two encoded parts exactly as received, joined by a dot. Encoding
    // the parsed JSON again could change spacing or member order and make a good signature fail.
    if (!m_account->verifyRs256(parts[0] + '.' + parts[1], *signature))
        return invalidGrant(u"Invalid JWT Signature."_s);
    return issueToken(3599);
}

// Stores a new random token with its end time and reports the same lifetime to the client. Besides
// token, the "shortlived" fault calls this to replace a token just issued.
Response Service::issueToken(int expiresInSeconds) {
    // The array starts uninitialised, so the loop must fill every byte. 24 bytes make exactly 32
    // base64 characters.
    QByteArray raw(24, Qt::Uninitialized);
    for (char& c : raw)
        c = char(QRandomGenerator::global()->bounded(256));
    const QByteArray token =
        "ya29.standin-" + raw.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    // The steady clock keeps a token's lifetime right even if the system time is changed while it
    // is valid.
    m_tokens.insert(token, std::chrono::steady_clock::now() + std::chrono::seconds(expiresInSeconds));
    return json(compact(QJsonObject{{u"access_token"_s, QString::fromLatin1(token)},
                                    {u"expires_in"_s, expiresInSeconds},
                                    {u"token_type"_s, u"Bearer"_s}}));
}

// Answers as the push service's current send interface does.
Response Service::pushV1(const Request& request, QJsonObject& accepted) {
    if (request.method != "POST")
        return apiError(405, u"METHOD_NOT_ALLOWED"_s, u"Method not allowed"_s);
    const QByteArray authorization = request.header("Authorization");
    // 7 is the length of "Bearer " with its space. Any other scheme gives an empty token, which is
    // refused below.
    const QByteArray bearer = authorization.startsWith("Bearer ") ? authorization.mid(7) : QByteArray();
    const auto issued = m_tokens.constFind(bearer);
    // The test for constEnd must come before *issued, since the end iterator may not be
    // dereferenced. A token is already refused at the exact moment of its end time.
    if (bearer.isEmpty() || issued == m_tokens.constEnd() || std::chrono::steady_clock::now() >= *issued)
        return apiError(401, u"UNAUTHENTICATED"_s, kExpiredToken);
    // 13 is the length of "/v1/projects/" and 14 that of "/messages:send", so
    // "/v1/projects/demo/messages:send", 31 characters long, gives the 4 characters "demo".
    const QByteArray project = request.path.mid(13, request.path.size() - 13 - 14);
    if (!m_account || QUrl::fromPercentEncoding(project) != m_account->projectId())
        return apiError(404, u"NOT_FOUND"_s, u"Requested entity was not found."_s);
    if (!request.header("Content-Type").startsWith("application/json"))
        return apiError(400, u"INVALID_ARGUMENT"_s,
                        u"Invalid JSON payload received. Unexpected Content-Type."_s);
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(request.body, &error);
    if (!doc.isObject())
        return apiError(400, u"INVALID_ARGUMENT"_s,
                        u"Invalid JSON payload received. "_s + error.errorString());
    const QJsonObject message = doc.object().value(u"message"_s).toObject();
    if (message.isEmpty())
        return apiError(400, u"INVALID_ARGUMENT"_s,
                        u"Invalid JSON payload received. Unknown name \"message\"."_s);
    const QString topic = message.value(u"topic"_s).toString();
    if (!isAllowedTopic(topic))
        return apiError(400, u"INVALID_ARGUMENT"_s, u"Invalid value at 'message.topic'"_s,
                        u"INVALID_ARGUMENT"_s);
    const QJsonObject notification = message.value(u"notification"_s).toObject();
    if (!notification.value(u"title"_s).isString() || !notification.value(u"body"_s).isString())
        return apiError(400, u"INVALID_ARGUMENT"_s, u"Invalid value at 'message.notification'"_s,
                        u"INVALID_ARGUMENT"_s);
    // The number is used up even if a fault then changes the answer and the message is not
    // recorded, so recorded names can have gaps.
    const QString name = u"projects/%1/messages/%2"_s.arg(m_account->projectId()).arg(m_nextMessageId++);
    // Set only after every check has passed, because serve takes a filled object as acceptance.
    accepted =
        QJsonObject{{u"topic"_s, topic},
                    {u"collapse_key"_s, message.value(u"android"_s).toObject().value(u"collapse_key"_s)},
                    {u"title"_s, notification.value(u"title"_s)},
                    {u"body"_s, notification.value(u"body"_s)},
                    {u"name"_s, name},
                    {u"raw"_s, QString::fromUtf8(request.body)}};
    return json(compact(QJsonObject{{u"name"_s, name}}));
}

// The first fault set for this endpoint (or for "any") changes the normal answer.
Response Service::withFault(const QString& endpoint, Response normal, const QJsonArray* rows) {
    // Faults are tried in the order they were added and at most one applies to an answer, so an
    // earlier "any" fault wins over a later one for this endpoint.
    for (qsizetype i = 0; i < m_faults.size(); ++i) {
        QJsonObject fault = m_faults[i];
        const QString target = fault.value(u"endpoint"_s).toString();
        if (target != endpoint && target != u"any")
            continue;
        // The fault is used up by matching, whatever its kind then does. With times 2, the first
        // answer stores 1 and the second removes the fault. Without a count it stays until the
        // faults are cleared.
        const int times = fault.value(u"times"_s).toInt(-1);
        if (times > 0) {
            fault.insert(u"times"_s, times - 1);
            m_faults[i] = fault;
        }
        if (times == 1)
            m_faults.removeAt(i);
        const QString kind = fault.value(u"kind"_s).toString();
        // Moving is fine inside the loop because this pass always ends in the return below.
        Response r = std::move(normal);
        if (kind == u"body") {
            r.body = fault.value(u"body"_s).toString().toUtf8();
            r.stream = nullptr;
        } else if (kind == u"null") {
            r.body = "null";
            r.stream = nullptr;
        } else if (kind == u"empty") {
            r.body = "[]";
            r.stream = nullptr;
        } else if (kind == u"malformed") {
            r.body = "[{\"vchno\":\"1001\",\"name\":\"Asha\",";
            r.stream = nullptr;
        } else if (kind == u"object") {
            // Sends the first row bare, without its array. Answers that have no rows fall back to
            // a status object.
            r.body = rows && !rows->isEmpty() ? compact(rows->first().toObject())
                                              : QByteArray("{\"status\":\"0\"}");
            r.stream = nullptr;
        } else if (kind == u"nullmember" && rows) {
            // Works on a copy, so the store keeps its value. A row outside the list changes
            // nothing, and a missing "row" means the first one.
            QJsonArray changed = *rows;
            const int row = fault.value(u"row"_s).toInt();
            if (row >= 0 && row < changed.size()) {
                QJsonObject o = changed.at(row).toObject();
                o.insert(fault.value(u"member"_s).toString(), QJsonValue::Null);
                changed.replace(row, o);
            }
            r.body = compact(changed);
        } else if (kind == u"cut") {
            // This kind and the next two leave the body as it is and only mark how it is to be
            // delivered.
            r.delivery = Delivery::Cut;
        } else if (kind == u"drop") {
            r.delivery = Delivery::Drop;
        } else if (kind == u"silent") {
            r.delivery = Delivery::Silent;
        } else if (kind == u"refuse") {
            r = invalidGrant(fault.value(u"description"_s).toString(u"Invalid grant: account not found"_s),
                             fault.value(u"error"_s).toString(u"invalid_grant"_s));
        } else if (kind == u"v1error") {
            const int status = fault.value(u"status"_s).toInt(500);
            r = apiError(status, fault.value(u"errorstatus"_s).toString(u"INTERNAL"_s),
                         fault.value(u"message"_s).toString(u"Internal error encountered."_s),
                         fault.value(u"errorcode"_s).toString());
        } else if (kind == u"expired") {
            r = apiError(401, u"UNAUTHENTICATED"_s, kExpiredToken);
        } else if (kind == u"shortlived") {
            // The normal answer has already issued a token, so that one is withdrawn and another
            // with the shorter life takes its place. An error answer holds no access_token, is not
            // found in m_tokens, and goes out as it was.
            const QJsonObject issued = QJsonDocument::fromJson(r.body).object();
            const QByteArray token = issued.value(u"access_token"_s).toString().toLatin1();
            if (m_tokens.contains(token)) {
                m_tokens.remove(token);
                r = issueToken(fault.value(u"expiresin"_s).toInt(1));
            }
        } else if (kind == u"trickle") {
            r.delivery = Delivery::Trickle;
            r.trickleBytes = fault.value(u"bytes"_s).toInt(16);
            r.trickleIntervalMs = fault.value(u"intervalms"_s).toInt(100);
        }
        // Applied after the kind, so a status given in the fault overrides the one set above, and
        // a retry header can go with any kind.
        if (fault.contains(u"status"_s))
            r.status = fault.value(u"status"_s).toInt();
        if (fault.contains(u"retryafter"_s))
            r.headers.append({"Retry-After", QByteArray::number(fault.value(u"retryafter"_s).toInt())});
        return r;
    }
    return normal;
}

Response Service::control(const Request& request) {
    // sizeof counts the closing zero byte, so 12 - 1 = 11 characters are cut off and
    // "/__standin/ping" leaves "ping".
    const QByteArray what = request.path.mid(int(sizeof("/__standin/")) - 1);
    if (what == "ping")
        return json("\"ok\"");
    if (what == "requests" && request.method == "GET")
        return json(compact(m_requests));
    if (what == "requests/clear" && request.method == "POST") {
        m_requests = QJsonArray();
        return json("\"ok\"");
    }
    if (what == "fault" && request.method == "POST") {
        // A body that is not valid JSON becomes an empty object and is refused by the same check
        // as a missing endpoint or kind.
        const QJsonObject fault = QJsonDocument::fromJson(request.body).object();
        if (fault.value(u"endpoint"_s).toString().isEmpty() || fault.value(u"kind"_s).toString().isEmpty())
            return json("{\"error\":\"a fault needs an endpoint and a kind\"}", 400);
        m_faults.append(fault);
        return json("\"ok\"");
    }
    if (what == "faults/clear" && request.method == "POST") {
        m_faults.clear();
        return json("\"ok\"");
    }
    if (what == "state" && request.method == "GET")
        return json(compact(m_store.toJson()));
    if (what == "store" && request.method == "POST") {
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(request.body, &error);
        if (!doc.isObject())
            return json("{\"error\":\"the store must be a JSON object\"}", 400);
        m_store = Store::fromJson(doc.object());
        // The new store also becomes the state for later resets. Faults and recorded requests are
        // left alone.
        m_initial = m_store;
        return json("\"ok\"");
    }
    if (what == "orders/add" && request.method == "POST") {
        const QJsonValue lines = QJsonDocument::fromJson(request.body).object().value(u"orders"_s);
        if (!lines.isArray())
            return json("{\"error\":\"new orders come as {\\\"orders\\\": [order lines]}\"}", 400);
        // m_initial is not touched, so a reset drops these orders again.
        m_store.addOrders(lines.toArray());
        return json("\"ok\"");
    }
    if (what == "reset" && request.method == "POST") {
        // Puts back the store and empties the faults and the log. Issued tokens, the message
        // counter and the service account stay, so a client can go on using its token.
        m_store = m_initial;
        m_faults.clear();
        m_requests = QJsonArray();
        return json("\"ok\"");
    }
    // A known control path with the wrong method ends up here too, since the method is part of
    // each test above.
    return json("{\"error\":\"unknown control path\"}", 404);
}

} // namespace standin
