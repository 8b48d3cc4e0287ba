/*
 * Runs the orvane-standin program as a child process and steers it from a test. The constructor
 * starts it, waits for the line that names its port, and then reads the store's state to cache the
 * sign-in values that the settings are built from. From then on the object talks to the process
 * through control(): the fault methods build a JSON description and post it, while the query
 * methods fetch the state or the request record afresh on each call. A control call that fails
 * throws, so a test does not carry on with a fault that was not accepted.
 */
#include "StandInService.h"

#include "TestDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonDocument>
#include <QTest>
#include <stdexcept>

namespace orvane::test {

using namespace Qt::Literals::StringLiterals;

namespace {

QString endpointName(StandInEndpoint endpoint) {
    switch (endpoint) {
    case StandInEndpoint::SignIn:
        return u"signin"_s;
    case StandInEndpoint::Orders:
        return u"orders"_s;
    case StandInEndpoint::Items:
        return u"items"_s;
    case StandInEndpoint::Groups:
        return u"groups"_s;
    case StandInEndpoint::SwitchItem:
        return u"switchitem"_s;
    case StandInEndpoint::SwitchGroup:
        return u"switchgroup"_s;
    case StandInEndpoint::MinimumOrderAmount:
        return u"orderamount"_s;
    case StandInEndpoint::DeliveryCharges:
        return u"charges"_s;
    case StandInEndpoint::Push:
        return u"push"_s;
    case StandInEndpoint::PushToken:
        return u"token"_s;
    case StandInEndpoint::PushV1:
        return u"pushv1"_s;
    case StandInEndpoint::Any:
        return u"any"_s;
    }
    return u"any"_s;
}

// Builds the part that faults have in common; callers add the members their kind needs. A `times`
// of 0 or less is left out altogether, which sets no limit, so 0 does not mean "no requests".
QJsonObject fault(StandInEndpoint endpoint, const QString& kind, int times) {
    QJsonObject f{{u"endpoint"_s, endpointName(endpoint)}, {u"kind"_s, kind}};
    if (times > 0)
        f.insert(u"times"_s, times);
    return f;
}

// Gives numbers and strings one text form, so an id stored as 105 and one stored as "105" both
// compare as "105". Fifteen significant digits keep whole numbers up to that length exact; null,
// booleans and missing values become an empty string.
QString textOf(const QJsonValue& value) {
    return value.isDouble() ? QString::number(value.toDouble(), 'g', 15) : value.toString();
}

// The first row with a matching id decides. Undefined comes back when no row matches, and also
// when the matching row has no sFlag, which keeps both apart from a flag that is present but null.
QJsonValue flagOf(const QJsonArray& rows, const QString& idKey, const QString& id) {
    for (const auto& row : rows)
        if (textOf(row.toObject().value(idKey)) == id)
            return row.toObject().value(u"sFlag"_s);
    return QJsonValue(QJsonValue::Undefined);
}

} // namespace

QByteArray RecordedRequest::header(const QByteArray& name) const {
    for (const auto& [n, v] : headers)
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return v;
    return {};
}

// One pass over the headers, moving to the next wanted name at each match. With Host, Accept,
// Content-Length sent, {Host, Content-Length} passes, while {Accept, Host} stops after Accept and
// fails. An empty list of names passes.
bool RecordedRequest::headersInOrder(const QList<QByteArray>& names) const {
    qsizetype next = 0;
    for (const auto& header : headers)
        if (next < names.size() && header.first.compare(names[next], Qt::CaseInsensitive) == 0)
            ++next;
    return next == names.size();
}

// Returns once the process has announced its port and answered a first state request, so the
// getters hold real values from then on. Each failure on the way throws, and the members already
// built clean up after themselves, since the destructor does not run for a constructor that
// throws.
StandInService::StandInService(const QString& storeDataFile, const QStringList& extraArguments) {
    if (!m_dir.isValid())
        throw std::runtime_error("cannot make a temporary folder for the stand-in");
    const QString program = QCoreApplication::applicationDirPath() + u"/orvane-standin"_s;
    // Port 0 leaves the choice to the system, so that tests running side by side do not collide;
    // the number chosen comes back in the READY line. The file paths passed here are the same ones
    // the getters hand out later.
    QStringList arguments{u"--port"_s,         u"0"_s,      u"--work-dir"_s,        m_dir.filePath(u"tls"_s),
                          u"--ca-out"_s,       caPemPath(), u"--die-with-parent"_s, u"--service-account"_s,
                          serviceAccountFile()};
    if (!storeDataFile.isEmpty())
        arguments << u"--store"_s << storeDataFile;
    arguments << extraArguments;
    m_process.setProgram(program);
    m_process.setArguments(arguments);
    // Keeps error output out of the text searched for the READY line, and leaves it to be read
    // separately for the exception when the start fails.
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    m_process.start();
    if (!m_process.waitForStarted(30000))
        throw std::runtime_error("cannot start " + program.toStdString() + ": " +
                                 m_process.errorString().toStdString());
    QByteArray output;
    // Output may arrive in pieces, so it is gathered until a whole line is there. The wait also
    // ends early when the process exits, and its error output then tells why. The 60 seconds apply
    // to each wait, not to the loop as a whole.
    while (!output.contains('\n')) {
        if (!m_process.waitForReadyRead(60000)) {
            const QByteArray errors = m_process.readAllStandardError();
            throw std::runtime_error("the stand-in did not start: " + errors.toStdString());
        }
        output += m_process.readAllStandardOutput();
    }
    const QByteArray line = output.left(output.indexOf('\n')).trimmed();
    if (!line.startsWith("READY 127.0.0.1:"))
        throw std::runtime_error("the stand-in said: " + line.toStdString());
    m_port = quint16(line.mid(line.lastIndexOf(':') + 1).toUInt());

    // Must come after m_port is set, because the state is fetched through control(), which builds
    // its address from that port.
    const QJsonObject state = storeState();
    m_appId = state.value(u"appid"_s).toString();
    m_cloudPassword = state.value(u"cloudpassword"_s).toString();
    m_serverKey = state.value(u"serverkey"_s).toString();
    m_companyId = textOf(state.value(u"company"_s).toObject().value(u"companyid"_s));
}

// The process has to be gone before the temporary folder it works in is removed. The wait here
// sees to that, as does the order of the members: m_process is declared after m_dir and so is
// destroyed before it.
StandInService::~StandInService() {
    m_process.kill();
    m_process.waitForFinished(10000);
}

Settings StandInService::settings() const {
    Settings s;
    s.serviceHost = host();
    s.trustedCertificates = caPemPath();
    s.pushEndpoint = u"https://"_s + host() + u"/fcm/send"_s;
    s.fcmServerKey = m_serverKey;
    s.dbPassword = testDbPassword();
    return s;
}

// Starts from settings() and swaps only the push part, so the service host, certificates and
// database password are the same for both push interfaces.
Settings StandInService::currentPushSettings() const {
    Settings s = settings();
    s.fcmServerKey.clear();
    s.pushServiceAccount = serviceAccountFile();
    s.pushTokenEndpoint = u"https://"_s + host() + u"/token"_s;
    s.pushV1Endpoint = u"https://"_s + host();
    return s;
}

QString StandInService::serviceAccountFile() const {
    return m_dir.filePath(u"service-account.json"_s);
}

QString StandInService::appId() const {
    return m_appId;
}
QString StandInService::cloudPassword() const {
    return m_cloudPassword;
}
QString StandInService::serverKey() const {
    return m_serverKey;
}
QString StandInService::companyId() const {
    return m_companyId;
}
QString StandInService::host() const {
    return u"127.0.0.1:"_s + QString::number(m_port);
}
quint16 StandInService::port() const {
    return m_port;
}
QString StandInService::caPemPath() const {
    return m_dir.filePath(u"standin-ca.pem"_s);
}

// Control calls go over plain HTTP on the same port, through the client under test's own class.
QByteArray StandInService::control(const QByteArray& method, const QByteArray& what,
                                   const QByteArray& body) const {
    HttpClient client{QString()};
    const QByteArray url = "http://127.0.0.1:" + QByteArray::number(m_port) + "/__standin/" + what;
    const HttpReply reply = client.send(method, url, {{"Content-Type", "application/json"}}, body);
    // Any status but 200 counts as a failure, and the reply's body goes into the exception as the
    // reason.
    if (reply.status != 200)
        throw std::runtime_error("stand-in control " + what.toStdString() +
                                 " failed: " + reply.body.toStdString());
    return reply.body;
}

void StandInService::addFault(const QJsonObject& f) {
    control("POST", "fault", QJsonDocument(f).toJson(QJsonDocument::Compact));
}

void StandInService::failWithStatus(StandInEndpoint endpoint, int status, int times) {
    QJsonObject f = fault(endpoint, u"status"_s, times);
    f.insert(u"status"_s, status);
    addFault(f);
}

void StandInService::failWithStatusRetryAfter(StandInEndpoint endpoint, int status, int retryAfterSeconds,
                                              int times) {
    QJsonObject f = fault(endpoint, u"status"_s, times);
    f.insert(u"status"_s, status);
    f.insert(u"retryafter"_s, retryAfterSeconds);
    addFault(f);
}

// The body travels as a JSON string inside the fault, so it has to be valid UTF-8; other bytes
// would be replaced on the way and not reach the client as given.
void StandInService::replyWithBody(StandInEndpoint endpoint, const QByteArray& body, int status, int times) {
    QJsonObject f = fault(endpoint, u"body"_s, times);
    f.insert(u"body"_s, QString::fromUtf8(body));
    f.insert(u"status"_s, status);
    addFault(f);
}

void StandInService::replyNull(StandInEndpoint endpoint, int status, int times) {
    replyWithBody(endpoint, "null", status, times);
}

void StandInService::replyEmptyArray(StandInEndpoint endpoint, int status, int times) {
    replyWithBody(endpoint, "[]", status, times);
}

void StandInService::replyMalformed(StandInEndpoint endpoint, int status, int times) {
    QJsonObject f = fault(endpoint, u"malformed"_s, times);
    f.insert(u"status"_s, status);
    addFault(f);
}

void StandInService::replyObjectInsteadOfArray(StandInEndpoint endpoint, int status, int times) {
    QJsonObject f = fault(endpoint, u"object"_s, times);
    f.insert(u"status"_s, status);
    addFault(f);
}

void StandInService::replyNullMember(StandInEndpoint endpoint, int row, const QString& member, int times) {
    QJsonObject f = fault(endpoint, u"nullmember"_s, times);
    f.insert(u"row"_s, row);
    f.insert(u"member"_s, member);
    addFault(f);
}

void StandInService::cutBodyMidway(StandInEndpoint endpoint, int times) {
    addFault(fault(endpoint, u"cut"_s, times));
}
void StandInService::dropConnectionMidBody(StandInEndpoint endpoint, int times) {
    addFault(fault(endpoint, u"drop"_s, times));
}
void StandInService::refuseToken(int status, const QString& error, int times, int retryAfter) {
    QJsonObject f = fault(StandInEndpoint::PushToken, u"refuse"_s, times);
    f.insert(u"status"_s, status);
    f.insert(u"error"_s, error);
    // 0 is a real value and is sent; only a negative number leaves the member out.
    if (retryAfter >= 0)
        f.insert(u"retryafter"_s, retryAfter);
    addFault(f);
}

void StandInService::giveShortLivedTokens(int seconds, int times) {
    QJsonObject f = fault(StandInEndpoint::PushToken, u"shortlived"_s, times);
    f.insert(u"expiresin"_s, seconds);
    addFault(f);
}

void StandInService::treatTokensAsExpired(int times) {
    addFault(fault(StandInEndpoint::PushV1, u"expired"_s, times));
}

void StandInService::replyV1Error(int status, const QString& errorStatus, const QString& errorCode,
                                  const QString& message, int retryAfter, int times) {
    QJsonObject f = fault(StandInEndpoint::PushV1, u"v1error"_s, times);
    f.insert(u"status"_s, status);
    f.insert(u"errorstatus"_s, errorStatus);
    // An empty code or message is left out of the fault instead of being sent as an empty string.
    if (!errorCode.isEmpty())
        f.insert(u"errorcode"_s, errorCode);
    if (!message.isEmpty())
        f.insert(u"message"_s, message);
    if (retryAfter >= 0)
        f.insert(u"retryafter"_s, retryAfter);
    addFault(f);
}

void StandInService::answerNothing(StandInEndpoint endpoint, int times) {
    addFault(fault(endpoint, u"silent"_s, times));
}

void StandInService::trickle(StandInEndpoint endpoint, int bytesPerTick, int intervalMs, int times) {
    QJsonObject f = fault(endpoint, u"trickle"_s, times);
    f.insert(u"bytes"_s, bytesPerTick);
    f.insert(u"intervalms"_s, intervalMs);
    addFault(f);
}

void StandInService::clearFaults() {
    control("POST", "faults/clear");
}

// A reply that is not a JSON object gives an empty object here, not an exception, so lookups in it
// yield Undefined.
QJsonObject StandInService::storeState() const {
    return QJsonDocument::fromJson(control("GET", "state")).object();
}

// The new store may have other sign-in values, so the cached ones are read again. A Settings
// object made earlier is a copy and keeps the old server key; call settings() again after this.
void StandInService::replaceStore(const QJsonObject& data) {
    control("POST", "store", QJsonDocument(data).toJson(QJsonDocument::Compact));
    const QJsonObject state = storeState();
    m_appId = state.value(u"appid"_s).toString();
    m_cloudPassword = state.value(u"cloudpassword"_s).toString();
    m_serverKey = state.value(u"serverkey"_s).toString();
    m_companyId = textOf(state.value(u"company"_s).toObject().value(u"companyid"_s));
}

void StandInService::addOrders(const QJsonArray& lines) {
    control("POST", "orders/add",
            QJsonDocument(QJsonObject{{u"orders"_s, lines}}).toJson(QJsonDocument::Compact));
}

// The store must hold at least one item, since the first one is taken without a check. With count
// 3 and firstNumber 500, the orders are 500, 501 and 502, for New Customer 1 to 3.
QJsonArray StandInService::addNewOrders(int count, qint64 firstNumber, const QDate& day) {
    const QJsonObject item = storeState().value(u"items"_s).toArray().first().toObject();
    QJsonArray lines;
    for (int i = 0; i < count; ++i) {
        QJsonObject line;
        // Copied under the same names, so the order line agrees with the item as the store has it.
        // A key the item lacks stays absent from the line, because inserting an Undefined value
        // adds nothing.
        for (const char16_t* key : {u"itemid", u"itemname", u"batchid", u"batchno", u"itemgroupid",
                                    u"itemgroupname", u"saleprice", u"mrp"})
            line.insert(QString::fromUtf16(key), item.value(QString::fromUtf16(key)));
        line.insert(u"entrydate"_s, day.toString(u"yyyy-MM-dd"_s));
        line.insert(u"vchno"_s, QString::number(firstNumber + i));
        line.insert(u"name"_s, u"New Customer %1"_s.arg(i + 1));
        line.insert(u"address1"_s, u"%1 Market Road"_s.arg(i + 1));
        line.insert(u"address2"_s, QString());
        line.insert(u"city"_s, u"Pune"_s);
        // Starting at 10000 keeps the number ten digits long for up to 90000 orders: the first
        // gets 9800010000, the second 9800010001.
        line.insert(u"mobile"_s, u"98000%1"_s.arg(10000 + i));
        line.insert(u"remarks"_s, QString());
        line.insert(u"qty"_s, u"2"_s);
        line.insert(u"status"_s, u"Pending"_s);
        lines.append(line);
    }
    addOrders(lines);
    return lines;
}

QJsonValue StandInService::itemFlag(const QString& batchId) const {
    return flagOf(storeState().value(u"items"_s).toArray(), u"batchid"_s, batchId);
}

QJsonValue StandInService::groupFlag(const QString& groupId) const {
    return flagOf(storeState().value(u"groups"_s).toArray(), u"itemgroupid"_s, groupId);
}

// Returned as stored, number or text; Undefined when the company has no such member.
QJsonValue StandInService::minimumOrder() const {
    return storeState().value(u"company"_s).toObject().value(u"minimumorder"_s);
}

QJsonValue StandInService::deliveryCharges() const {
    return storeState().value(u"company"_s).toObject().value(u"deliverycharges"_s);
}

QJsonArray StandInService::pushes() const {
    return storeState().value(u"pushes"_s).toArray();
}

QList<RecordedRequest> StandInService::requests() const {
    QList<RecordedRequest> list;
    const QJsonArray records = QJsonDocument::fromJson(control("GET", "requests")).array();
    for (const auto& value : records) {
        const QJsonObject o = value.toObject();
        RecordedRequest r;
        r.method = o.value(u"method"_s).toString().toLatin1();
        r.target = o.value(u"target"_s).toString().toLatin1();
        r.path = o.value(u"path"_s).toString().toLatin1();
        r.query = o.value(u"query"_s).toString().toLatin1();
        // Each header is a [name, value] pair in an array, not a member of an object, which
        // preserves the order sent and repeated names; headersInOrder() depends on that.
        for (const auto& h : o.value(u"headers"_s).toArray())
            r.headers.append(
                {h.toArray().at(0).toString().toLatin1(), h.toArray().at(1).toString().toLatin1()});
        // The body comes as Base64 because a JSON string cannot carry arbitrary bytes; decoding
        // restores exactly what was received.
        r.body = QByteArray::fromBase64(o.value(u"body"_s).toString().toLatin1());
        r.tls = o.value(u"tls"_s).toBool();
        list.append(r);
    }
    return list;
}

// Fetches the whole record to return its last entry. Call requests() once instead when several
// entries are to be compared, as a request may arrive between two calls.
RecordedRequest StandInService::lastRequest() const {
    const QList<RecordedRequest> all = requests();
    if (all.isEmpty())
        throw std::runtime_error("the stand-in has received no request");
    return all.last();
}

void StandInService::clearRequests() {
    control("POST", "requests/clear");
}

// The cached sign-in values need no new reading: replaceStore() already refreshed them, and the
// store it set is the one returned to.
void StandInService::reset() {
    control("POST", "reset");
}

} // namespace orvane::test
