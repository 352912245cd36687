/*
 * Builds the QoS records, gives each kind its collector paths and keeping rule, and turns records
 * into database rows and back. A builder copies the caller's fields, lays the context's common
 * groups over them and hands the result to initWithEventType, which gives the record its identity;
 * most builders return null when the user, or a classroom they need, is unknown. The table of
 * kinds is the one place that maps a kind's name to its subclass, paths and rule, and a record
 * finds its row through its eventClass string. Stored records return through fromModelFormText,
 * fromModelForm and rebuild, which keep the old identity instead of making a new one.
 */
#include "ZQQosEvent.h"

#include "http/ZQAPIConstants.h"
#include "network/database/ZQDatabase.h"
#include "network/device/ZQDeviceInfo.h"
#include "network/device/ZQLocationManager.h"

#include <QHash>
#include <QJsonDocument>
#include <QSysInfo>
#include <QUuid>
#include <cmath>

namespace {

const QString kEventId = QStringLiteral("event_id");
const QString kSubEvent = QStringLiteral("sub_event");

// Fields of the second object win over equal keys already in the first, so the order of the merges
// in a builder decides whose value is sent.
void merge(QJsonObject& into, const QJsonObject& from) {
    for (auto it = from.begin(); it != from.end(); ++it)
        into.insert(it.key(), it.value());
}

} // namespace

// ---- common fields

QJsonObject ZQCommonQosData::userForQos(const ZQQosContext& context) {
    const quint64 userId = context.userId();
    // The empty object is the sign for "nobody logged in"; callers test it with isEmpty() and give
    // up the record, so no field may be added here for user 0.
    if (userId == 0)
        return {};
    // JSON numbers are written as doubles here, which hold whole numbers exactly up to 2^53
    // (9007199254740992); a larger id would be rounded.
    return {{QStringLiteral("user_id"), double(userId)},
            {QStringLiteral("user_type"),
             context.isTeacher() ? QStringLiteral("teacher") : QStringLiteral("student")}};
}

QJsonObject ZQCommonQosData::deviceForAgoraQos(const ZQQosContext& context) {
    // The collector expects the desktop client to name itself as macOS ("Mac", "Mac OS X").
    const QString osVersion = QSysInfo::productVersion();
    // Only "os" and "client_type" carry the Mac naming: on a host whose product version is "11",
    // "os" becomes "Mac OS X 11", while "device" still ends with the host system's own product
    // name. Both arguments of "%1 %2" are filled in one call, so a percent sign inside the model
    // name is not taken for a placeholder.
    return {{QStringLiteral("device"),
             QStringLiteral("%1 %2").arg(ZQDeviceInfo::machineModel(), QSysInfo::prettyProductName())},
            {QStringLiteral("tandeo_app_version"), ZQDeviceInfo::appVersionString()},
            {QStringLiteral("client_type"), QStringLiteral("Mac")},
            {QStringLiteral("os"), QStringLiteral("Mac OS X %1").arg(osVersion)},
            {QStringLiteral("event_time"), double(context.timestamp())}};
}

QJsonObject ZQCommonQosData::deviceForQos(const ZQQosContext& context) {
    // Extends the short device group, so a field added to deviceForAgoraQos also reaches the
    // general, web-resource and, if listed there, the device records.
    QJsonObject fields = deviceForAgoraQos(context);
    fields.insert(QStringLiteral("user_agent"), context.userAgent());
    fields.insert(QStringLiteral("memory_usage"), ZQDeviceInfo::usedMemory());
    fields.insert(QStringLiteral("device_id"), context.deviceId());
    const QSize size = context.screenSize();
    // A default QSize is -1 by -1 and so not valid; without a screen the record then says 0 by 0
    // instead of carrying negative sizes.
    fields.insert(QStringLiteral("screen_width"), size.isValid() ? size.width() : 0);
    fields.insert(QStringLiteral("screen_height"), size.isValid() ? size.height() : 0);
    return fields;
}

QJsonObject ZQCommonQosData::locationForQos(const ZQQosContext& context) {
    const ZQLocationManager& location = context.location();
    QJsonObject fields;
    // Unknown texts are left out rather than sent empty. In a builder that uses merge this also
    // means that a caller's own "city" stays when the location has none.
    auto putKnown = [&](const char* key, const QString& value) {
        if (!value.isEmpty())
            fields.insert(QLatin1String(key), value);
    };
    putKnown("country", location.locCountry());
    putKnown("city", location.locCity());
    putKnown("isp", location.clientIsp());
    putKnown("user_ip", location.clientIp());
    putKnown("client_ip", location.clientIp());
    const ZQLocationManager::Coordinate coordinate = location.locCoordinate();
    // The coordinate is put in without a check, unlike the texts above, so this group is not empty
    // even when nothing about the place is known.
    fields.insert(QStringLiteral("location"), QJsonObject{{QStringLiteral("lon"), coordinate.longitude},
                                                          {QStringLiteral("lat"), coordinate.latitude}});
    return fields;
}

QJsonObject ZQCommonQosData::pingForQos(const ZQQosContext& context) {
    const ZQQosPingDelays delays = context.pingDelays();
    // Drops the fraction towards zero and keeps the number a JSON double: 23.9 ms is sent as 23,
    // and 0.8 ms as 0.
    auto whole = [](double ms) { return double(qint64(std::trunc(ms))); };
    return {
        {QStringLiteral("pingThirdParty"), QJsonObject{{QStringLiteral("qq"), whole(delays.qq)},
                                                       {QStringLiteral("baidu"), whole(delays.baidu)},
                                                       {QStringLiteral("facebook"), whole(delays.facebook)},
                                                       {QStringLiteral("google"), whole(delays.google)}}}};
}

QJsonObject ZQCommonQosData::coreHardwareInfo() {
    // The device information names the figures "total" and "free"; the collector reads them as
    // "size" and "available".
    const QVariantMap megabytes = ZQDeviceInfo::systemDiskSizeInfoByMB();
    // Both figures are sent as text, not as numbers; a figure the map does not hold becomes an
    // empty string, and its key is still there.
    const QJsonObject disk{{QStringLiteral("available"), megabytes.value(QStringLiteral("free")).toString()},
                           {QStringLiteral("size"), megabytes.value(QStringLiteral("total")).toString()}};
    return {
        {QStringLiteral("cpu_usage"), ZQDeviceInfo::usedCpu()},
        {QStringLiteral("cpu"), QJsonObject{{QStringLiteral("type"), QString()},
                                            {QStringLiteral("model"), ZQDeviceInfo::cpuModel()}}},
        {QStringLiteral("memory"), QJsonObject{{QStringLiteral("type"), QString()},
                                               {QStringLiteral("size"), ZQDeviceInfo::physicalMemorySize()}}},
        {QStringLiteral("disk"), disk}};
}

// ---- base

namespace {

// Gives every row of the table a function of the same signature. The result is typed as the base,
// but the object made is the subclass.
template <class Kind> std::shared_ptr<ZQQosBaseEvent> make() {
    return std::make_shared<Kind>();
}
bool never(const QString&) {
    return false;
}
QString none() {
    return QString();
}

// Each row holds the name, the maker, the single path, the batch path and the rule for keeping a
// failed record. Paths are held as functions, so they are asked for at each use and not fixed when
// the table is set up. The rules capture nothing, which lets them stand as plain function
// pointers. The base row must stay first, because kind() falls back to kinds[0]: no paths, nothing
// kept. A rule compares the whole sub-event, case included: for an Agora record
// "AGORA_REALTIME_TRACE" is kept, and any other sub-event, or none, is not.
const ZQQosKind kinds[] = {
    {ZQQosBaseEvent::KindName, &make<ZQQosBaseEvent>, &none, &none, &never},
    {ZQSQosEvent::KindName, &make<ZQSQosEvent>, &ZQ_PUSH_QOS_DATA_API, &ZQ_QOS_BATCH_UPLOAD_API,
     [](const QString& subEvent) { return subEvent != QLatin1String("REALTIME_SYSTEM_TRACE"); }},
    {ZQRTCQosEvent::KindName, &make<ZQRTCQosEvent>, &none, &none, &never},
    {ZQAgoraQosEvent::KindName, &make<ZQAgoraQosEvent>, &ZQ_AGORA_DATA_API, &ZQ_BATCH_AGORA_DATA_API,
     [](const QString& subEvent) { return subEvent == QLatin1String("AGORA_REALTIME_TRACE"); }},
    {ZQTencentQosEvent::KindName, &make<ZQTencentQosEvent>, &ZQ_QOS_TENCENT_DATA_API,
     &ZQ_QOS_BATCH_TENCENT_DATA_API,
     [](const QString& subEvent) { return subEvent == QLatin1String("TENCENT_REALTIME_TRACE"); }},
    {ZQNTQosEvent::KindName, &make<ZQNTQosEvent>, &ZQ_PING_DATA_API, &ZQ_QOS_BATCH_PING_API, &never},
    {ZQQosDeviceEvent::KindName, &make<ZQQosDeviceEvent>, &ZQ_QOS_DEVICE_INFO, &none, &never},
    // Web-resource records are sent one by one: their kind has no batch path.
    {ZQResourceLocalEvent::KindName, &make<ZQResourceLocalEvent>, &ZQ_PUSH_QOS_RESOURCE_API,
     &ZQ_QOS_BATCH_RESOURCE_API, &never},
    {ZQXLiveQosEvent::KindName, &make<ZQXLiveQosEvent>, &ZQ_TENCENT_DATA_API, &none,
     [](const QString& subEvent) { return subEvent != QLatin1String("TENCENT_REALTIME_TRACE"); }},
};

} // namespace

// The comparison is exact and case-sensitive. The pointer leads into the static table, so callers
// may hold it for the whole run and must not delete it.
const ZQQosKind* ZQQosKind::named(const QString& name) {
    for (const ZQQosKind& kind : kinds)
        if (name == QLatin1String(kind.name))
            return &kind;
    return nullptr;
}

// Null means the name is in no row. The two callers treat that differently: initWithEventType
// makes a plain base record, rebuild a general one.
std::shared_ptr<ZQQosBaseEvent> ZQQosBaseEvent::makeOfKind(const QString& eventClass) {
    const ZQQosKind* kind = ZQQosKind::named(eventClass);
    return kind ? kind->make() : nullptr;
}

// The row is looked up by the eventClass string, not by the C++ type, at every call. Whoever
// changes eventClass therefore also changes the paths and the keeping rule of the record.
const ZQQosKind& ZQQosBaseEvent::kind() const {
    const ZQQosKind* known = ZQQosKind::named(eventClass);
    return known ? *known : kinds[0];
}

QString ZQQosBaseEvent::pushUrl() const {
    return kind().pushUrl();
}

QString ZQQosBaseEvent::batchPushUrl() const {
    return kind().batchPushUrl();
}

// The answer depends on "sub_event" at the top level of params. A sub-event nested deeper, as in
// the network records, is not seen by the rule.
bool ZQQosBaseEvent::needCache() const {
    return kind().keeps(subEvent());
}

std::shared_ptr<ZQQosBaseEvent> ZQQosBaseEvent::initWithEventType(const QString& eventClass,
                                                                  const QJsonObject& params) {
    if (params.isEmpty())
        return nullptr;
    // An unknown name still gives a record and keeps that name in eventClass, but kind() then
    // answers with the base row, so it has no path and is not kept.
    std::shared_ptr<ZQQosBaseEvent> event = makeOfKind(eventClass);
    if (!event)
        event = std::make_shared<ZQQosBaseEvent>();
    event->eventId = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    event->eventClass = eventClass;
    event->params = params;
    // The id is written into the fields as well as the member, so that it travels with the fields.
    // It goes in last, after all merges of the builders, and nothing later may change just one of
    // the two.
    event->params.insert(kEventId, event->eventId);
    return event;
}

std::shared_ptr<ZQQosBaseEvent> ZQQosBaseEvent::rebuild(const QString& eventId, const QString& eventClass,
                                                        const QJsonObject& params) {
    std::shared_ptr<ZQQosBaseEvent> event = makeOfKind(eventClass);
    // A row of a kind this build does not know (written by another version, or
    // damaged) would have no collector path and stay in the table for good; as
    // a general record it is sent with the others.
    const QString kind = event ? eventClass : QLatin1String(ZQSQosEvent::KindName);
    if (!event)
        event = makeOfKind(kind);
    // The stored id is kept because removeWithDB finds the row by it; with a fresh id the row
    // could not be deleted after sending. The params are taken as stored and are not checked for
    // being empty.
    event->eventId = eventId;
    // The replaced name must be stored here too: kind() works from this string, so an unknown name
    // would lead back to the base row although the object is a general record.
    event->eventClass = kind;
    event->params = params;
    return event;
}

// These three keys are read back by fromModelForm; renaming one here makes rows already stored
// unreadable or strips them of their kind or fields.
QJsonObject ZQQosBaseEvent::modelForm() const {
    return {{QStringLiteral("eventId"), eventId},
            {QStringLiteral("eventClass"), eventClass},
            {QStringLiteral("params"), params}};
}

QByteArray ZQQosBaseEvent::modelFormText() const {
    return QJsonDocument(modelForm()).toJson(QJsonDocument::Compact);
}

std::shared_ptr<ZQQosBaseEvent> ZQQosBaseEvent::fromModelForm(const QJsonObject& model) {
    // A missing id, or one that is not a string, reads as empty and gives no record. The other two
    // parts may be missing: without a class the record becomes a general one, and without params
    // its fields are empty.
    const QString id = model.value(QStringLiteral("eventId")).toString();
    if (id.isEmpty())
        return nullptr;
    return rebuild(id, model.value(QStringLiteral("eventClass")).toString(),
                   model.value(QStringLiteral("params")).toObject());
}

std::shared_ptr<ZQQosBaseEvent> ZQQosBaseEvent::fromModelFormText(const QByteArray& text) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    // Well-formed JSON is not enough: a text such as [1,2] parses without error but is no object,
    // so it gives null just as a broken or empty text does.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return nullptr;
    return fromModelForm(document.object());
}

// SQL cannot bind a table name, so it is put into the statement text, while the id and the data
// are bound. As eventId is the primary key, a second insert of the same id is refused and leaves
// the first row as it was.
bool ZQQosBaseEvent::insertWithDB(ZQDatabase& db, const QString& tableName) const {
    return db.executeUpdate(QStringLiteral("insert into %1 (eventId, data) values (?,?)").arg(tableName),
                            {eventId, modelFormText()});
}

bool ZQQosBaseEvent::removeWithDB(ZQDatabase& db, const QString& tableName) const {
    return db.executeUpdate(QStringLiteral("delete from %1 where eventId = ?").arg(tableName), {eventId});
}

// There is no "if not exists" in the statement, so the database rejects it when the table is
// already there; run it only for a missing table. The primary key on eventId is what keeps one row
// per record.
QString ZQQosBaseEvent::getCreateTableSqlWithName(const QString& tableName) {
    return QStringLiteral("create table %1 (eventId text primary key, data BLOB)").arg(tableName);
}

// Only the data column is read, since it holds the whole model form, id included. A damaged row
// gives null, which the reader of the table must expect.
ZQDatabaseRecordPtr ZQQosBaseEvent::fromResultSet(const ZQResultSet& row) {
    return fromModelFormText(row.dataForColumn(QStringLiteral("data")));
}

// ---- general records

std::shared_ptr<ZQQosBaseEvent> ZQSQosEvent::build(const char* kindName, const ZQQosContext& context,
                                                   const QJsonObject& params, bool needClassId) {
    // The caller's fields go in first, so the common groups replace equal keys, "event_time" among
    // them: the record bears the time it was built. The checks for user and classroom come before
    // the larger groups, so a refused record does not ask for device or location data.
    QJsonObject fields = params;
    const QJsonObject user = ZQCommonQosData::userForQos(context);
    if (user.isEmpty())
        return nullptr;
    merge(fields, user);
    // When the classroom is not required, a "classroom_id" the caller put into the params is left
    // alone; when it is required, the context's id replaces it.
    if (needClassId) {
        const QString classroomId = context.classroomId();
        if (classroomId.isEmpty())
            return nullptr;
        fields.insert(QStringLiteral("classroom_id"), classroomId);
    }
    merge(fields, ZQCommonQosData::deviceForQos(context));
    merge(fields, ZQCommonQosData::locationForQos(context));
    merge(fields, ZQCommonQosData::pingForQos(context));
    return initWithEventType(QLatin1String(kindName), fields);
}

std::shared_ptr<ZQQosBaseEvent> ZQSQosEvent::initWithParams(const ZQQosContext& context,
                                                            const QJsonObject& params, bool needClassId) {
    return build(KindName, context, params, needClassId);
}

std::shared_ptr<ZQQosBaseEvent> ZQSQosEvent::initEventForClassroom(const ZQQosContext& context,
                                                                   const QString& subEvent,
                                                                   const QJsonObject& params) {
    // The fixed fields are set on a copy and replace the caller's. An empty subEvent sets nothing,
    // so a "sub_event" already in the params stays and decides about keeping.
    QJsonObject fields = params;
    fields.insert(QStringLiteral("event"), QStringLiteral("CLASSROOM"));
    fields.insert(QStringLiteral("event_type"), QStringLiteral("CLASSROOM"));
    if (!subEvent.isEmpty())
        fields.insert(kSubEvent, subEvent);
    fields.insert(QStringLiteral("video_mode"), QStringLiteral("LiveBroadcasting"));
    return initWithParams(context, fields, true);
}

std::shared_ptr<ZQQosBaseEvent> ZQSQosEvent::initEventForApp(const ZQQosContext& context,
                                                             const QString& subEvent,
                                                             const QJsonObject& params) {
    QJsonObject fields = params;
    fields.insert(QStringLiteral("event"), QStringLiteral("APPLICATION"));
    fields.insert(QStringLiteral("event_type"), QStringLiteral("APPLICATION"));
    if (!subEvent.isEmpty())
        fields.insert(kSubEvent, subEvent);
    // No classroom is asked for, so application events can be recorded anywhere once a user is
    // logged in; without a user this gives null.
    return initWithParams(context, fields, false);
}

std::shared_ptr<ZQQosBaseEvent> ZQSQosEvent::initEventForException(const ZQQosContext& context,
                                                                   const QString& description) {
    // The description sits two levels down, as extra.AppException. "APP_ERROR" is not the one
    // sub-event the general rule excludes, so a report that fails to send is kept.
    return initEventForApp(
        context, QStringLiteral("APP_ERROR"),
        {{QStringLiteral("extra"), QJsonObject{{QStringLiteral("AppException"), description}}}});
}

// Takes no context and adds no common fields, so it also works with nobody logged in. The caller
// must supply everything the record should say; only empty params give null.
std::shared_ptr<ZQQosBaseEvent> ZQSQosEvent::initEventForPreClassTest(const QJsonObject& params) {
    return initWithEventType(QLatin1String(KindName), params);
}

// ---- media-engine records

std::shared_ptr<ZQQosBaseEvent> ZQRTCQosEvent::initWithSubEvent(const ZQQosContext& context,
                                                                const QString& subEvent,
                                                                const QJsonObject& params, bool isAgora) {
    QJsonObject fields = params;
    const QJsonObject user = ZQCommonQosData::userForQos(context);
    const QString classroomId = context.classroomId();
    // All three are required, the sub-event too, because the keeping rule of both engine kinds
    // rests on it.
    if (user.isEmpty() || classroomId.isEmpty() || subEvent.isEmpty())
        return nullptr;
    const QString family = isAgora ? QStringLiteral("AGORA") : QStringLiteral("TENCENT");
    fields.insert(QStringLiteral("classroom_id"), classroomId);
    fields.insert(QStringLiteral("event"), family);
    fields.insert(QStringLiteral("event_type"), family);
    fields.insert(kSubEvent, subEvent);
    fields.insert(QStringLiteral("video_mode"), QStringLiteral("LiveBroadcasting"));
    merge(fields, user);
    merge(fields, ZQCommonQosData::deviceForAgoraQos(context));
    // The flag chooses the field values and the kind together, so they cannot disagree. The record
    // made is of the Agora or Tencent kind, not of this class's own kind, whose row has no path.
    return initWithEventType(QLatin1String(isAgora ? ZQAgoraQosEvent::KindName : ZQTencentQosEvent::KindName),
                             fields);
}

std::shared_ptr<ZQQosBaseEvent> ZQAgoraQosEvent::initWithSubEvent(const ZQQosContext& context,
                                                                  const QString& subEvent,
                                                                  const QJsonObject& params) {
    // The class name is needed in the call: this method hides the base one of the same name, and
    // an unqualified call with four arguments would not compile.
    return ZQRTCQosEvent::initWithSubEvent(context, subEvent, params, true);
}

std::shared_ptr<ZQQosBaseEvent> ZQTencentQosEvent::initWithSubEvent(const ZQQosContext& context,
                                                                    const QString& subEvent,
                                                                    const QJsonObject& params) {
    return ZQRTCQosEvent::initWithSubEvent(context, subEvent, params, false);
}

// ---- network records

QJsonObject ZQNTQosEvent::baseData(const ZQQosContext& context) {
    const QJsonObject user = ZQCommonQosData::userForQos(context);
    const QString classroomId = context.classroomId();
    // An empty object stands for "no record possible", which withNetwork turns into null. The
    // city, country and version below are optional and do not stop the record.
    if (user.isEmpty() || classroomId.isEmpty())
        return {};
    QJsonObject fields = user;
    // The collector expects "Mac" as the desktop client's type.
    fields.insert(QStringLiteral("client_type"), QStringLiteral("Mac"));
    fields.insert(QStringLiteral("event_time"), double(context.timestamp()));
    fields.insert(QStringLiteral("classroom_id"), classroomId);
    const ZQLocationManager& location = context.location();
    if (const QString city = location.locCity(); !city.isEmpty())
        fields.insert(QStringLiteral("city"), city);
    if (const QString country = location.locCountry(); !country.isEmpty())
        fields.insert(QStringLiteral("country"), country);
    if (const QString version = ZQDeviceInfo::appVersionString(); !version.isEmpty())
        fields.insert(QStringLiteral("tandeo_app_version"), version);
    return fields;
}

std::shared_ptr<ZQQosBaseEvent> ZQNTQosEvent::withNetwork(const ZQQosContext& context,
                                                          const QJsonObject& network) {
    // Every network builder ends here, so the user and classroom check is made in one place, and
    // the caller's details stay apart under "network" where they cannot replace a base field.
    QJsonObject fields = baseData(context);
    if (fields.isEmpty())
        return nullptr;
    fields.insert(QStringLiteral("network"), network);
    return initWithEventType(QLatin1String(KindName), fields);
}

namespace {
// Signal and node-list records share this shape and differ only in the type. The sub-event tells a
// recovery from a failure: isResume true gives "PING_API_RESUME", false "PING_API_FAIL".
QJsonObject pingApi(const char* type, const QString& url, bool isResume) {
    QJsonObject api{{QStringLiteral("type"), QLatin1String(type)},
                    {QStringLiteral("sub_event"),
                     isResume ? QStringLiteral("PING_API_RESUME") : QStringLiteral("PING_API_FAIL")}};
    if (!url.isEmpty())
        api.insert(QStringLiteral("url"), url);
    return {{QStringLiteral("ping_type"), QStringLiteral("PING_API")}, {QStringLiteral("pingApi"), api}};
}

// The range loses its fraction, so 87.6 is sent as 87, and an unknown ep is left out instead of
// being sent empty.
QJsonObject pingEp(const char* subEvent, const QString& ep, double range) {
    QJsonObject fields{{QStringLiteral("sub_event"), QLatin1String(subEvent)},
                       {QStringLiteral("range"), double(qint64(range))}};
    if (!ep.isEmpty())
        fields.insert(QStringLiteral("ep"), ep);
    return fields;
}
} // namespace

std::shared_ptr<ZQQosBaseEvent> ZQNTQosEvent::initForSignal(const ZQQosContext& context, const QString& url,
                                                            bool isResume) {
    return withNetwork(context, pingApi("API_CLASSROOM_SIGNAL", url, isResume));
}

std::shared_ptr<ZQQosBaseEvent> ZQNTQosEvent::initForEpList(const ZQQosContext& context, const QString& url,
                                                            bool isResume) {
    return withNetwork(context, pingApi("API_EPNODE_LIST", url, isResume));
}

std::shared_ptr<ZQQosBaseEvent> ZQNTQosEvent::initForSwitch(const ZQQosContext& context, qint64 nodeType,
                                                            const QString& nodeUrl) {
    // The node type is sent in any case; the address only when there is one.
    QJsonObject node{{QStringLiteral("node_type"), double(nodeType)}};
    if (!nodeUrl.isEmpty())
        node.insert(QStringLiteral("node_url"), nodeUrl);
    return withNetwork(context, {{QStringLiteral("ping_type"), QStringLiteral("PING_TEST_SWITCH")},
                                 {QStringLiteral("pingEpSwitch"), node}});
}

std::shared_ptr<ZQQosBaseEvent> ZQNTQosEvent::initForPingTest(const ZQQosContext& context,
                                                              const QJsonArray& results) {
    return withNetwork(context, {{QStringLiteral("ping_type"), QStringLiteral("PING_TEST")},
                                 {QStringLiteral("pingEpTest"), results}});
}

std::shared_ptr<ZQQosBaseEvent> ZQNTQosEvent::initForPTFailed(const ZQQosContext& context) {
    return withNetwork(context, {{QStringLiteral("ping_type"), QStringLiteral("PING_TEST_FAIL")}});
}

// The reason itself becomes the "ping_type", unchecked, so it must be a value the collector can
// tell apart from the fixed ones used by the other builders.
std::shared_ptr<ZQQosBaseEvent> ZQNTQosEvent::initForReStartChooseEpWithType(const ZQQosContext& context,
                                                                             const QString& reason) {
    return withNetwork(context, {{QStringLiteral("ping_type"), reason}});
}

std::shared_ptr<ZQQosBaseEvent> ZQNTQosEvent::initForPTSuccessed(const ZQQosContext& context,
                                                                 const QString& ep, double range) {
    return withNetwork(context, {{QStringLiteral("ping_type"), QStringLiteral("PING_TEST_SUCCESS")},
                                 {QStringLiteral("pingEp"), pingEp("PING_EP_SUCCESS", ep, range)}});
}

// Uses the same "pingEp" object as initForPTSuccessed; "ping_type" tells the two apart, and a
// failed ping also carries its range.
std::shared_ptr<ZQQosBaseEvent> ZQNTQosEvent::initForPingNormal(const ZQQosContext& context, bool success,
                                                                const QString& ep, double range) {
    return withNetwork(context, {{QStringLiteral("ping_type"), QStringLiteral("PING_NORMAL")},
                                 {QStringLiteral("pingEp"),
                                  pingEp(success ? "PING_EP_SUCCESS" : "PING_EP_FAIL", ep, range)}});
}

// ---- device records

std::shared_ptr<ZQQosBaseEvent> ZQQosDeviceEvent::initWithInfo(const ZQQosContext& context,
                                                               const QJsonObject& info) {
    QJsonObject fields = info;
    const QJsonObject user = ZQCommonQosData::userForQos(context);
    if (user.isEmpty())
        return nullptr;
    // For the listed names the group has the last word, even by silence: if info brings a "city"
    // and the location knows none, the field is removed, whereas merge would leave the caller's.
    // Fields of a group that are not listed, such as "screen_width", are not copied, and a
    // caller's own value for them stays.
    auto copy = [&](const QJsonObject& group, std::initializer_list<const char*> keys) {
        for (const char* key : keys) {
            const QString name = QLatin1String(key);
            if (group.contains(name))
                fields.insert(name, group.value(name));
            else
                fields.remove(name);
        }
    };
    copy(user, {"user_type", "user_id"});
    copy(ZQCommonQosData::deviceForQos(context),
         {"memory_usage", "device", "tandeo_app_version", "client_type", "os", "event_time"});
    copy(ZQCommonQosData::locationForQos(context), {"country", "city", "isp"});
    copy(ZQCommonQosData::coreHardwareInfo(), {"cpu_usage", "cpu", "memory", "disk"});
    // Set from the context directly, not through the list above, so it replaces whatever info
    // held.
    fields.insert(QStringLiteral("device_id"), context.deviceId());
    return initWithEventType(QLatin1String(KindName), fields);
}

// ---- web-resource records

std::shared_ptr<ZQQosBaseEvent> ZQResourceLocalEvent::initWithParams(const ZQQosContext& context,
                                                                     const QJsonObject& params,
                                                                     bool needClassId) {
    // The same steps as for general records, but with this class's KindName. The name is passed in
    // because a static method cannot learn through which subclass it was called; the inherited
    // classroom and application builders still make general records.
    return build(KindName, context, params, needClassId);
}

std::shared_ptr<ZQQosBaseEvent> ZQResourceLocalEvent::initEventForWebResLocal(const ZQQosContext& context,
                                                                              const QString& subEvent,
                                                                              const QJsonObject& params) {
    QJsonObject fields = params;
    fields.insert(QStringLiteral("event"), QStringLiteral("WEBLOCAL"));
    if (!subEvent.isEmpty())
        fields.insert(kSubEvent, subEvent);
    fields.insert(QStringLiteral("event_type"), QStringLiteral("WEBLOCALCLASSROOM"));
    // Finds this class's initWithParams, which hides the general one, and so gives a web-resource
    // record. No classroom is required, despite the event type.
    return initWithParams(context, fields, false);
}

// ---- the live kind, which nothing records

std::shared_ptr<ZQQosBaseEvent> ZQXLiveQosEvent::initWithSubEvent(const ZQQosContext& context,
                                                                  const QString& subEvent,
                                                                  const QJsonObject& params) {
    // Follows the media-engine builder, with the same three requirements and the Tencent event
    // names, but sets no "video_mode" and makes a record of its own kind, which has a different
    // path and keeping rule.
    QJsonObject fields = params;
    const QJsonObject user = ZQCommonQosData::userForQos(context);
    const QString classroomId = context.classroomId();
    if (user.isEmpty() || classroomId.isEmpty() || subEvent.isEmpty())
        return nullptr;
    fields.insert(QStringLiteral("classroom_id"), classroomId);
    fields.insert(QStringLiteral("event"), QStringLiteral("TENCENT"));
    fields.insert(QStringLiteral("event_type"), QStringLiteral("TENCENT"));
    fields.insert(kSubEvent, subEvent);
    merge(fields, user);
    merge(fields, ZQCommonQosData::deviceForAgoraQos(context));
    return initWithEventType(QLatin1String(KindName), fields);
}
