#pragma once

#include "network/database/ZQDatabaseRecord.h"
#include "network/database/ZQResultSet.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <functional>
#include <memory>

#include "ZQQosContext.h"

class ZQQosBaseEvent;
using ZQQosEventPtr = std::shared_ptr<const ZQQosBaseEvent>;

// The common field groups of every record; each call makes a new object.
class ZQCommonQosData {
public:
    static QJsonObject userForQos(const ZQQosContext& context);
    static QJsonObject deviceForAgoraQos(const ZQQosContext& context);
    static QJsonObject deviceForQos(const ZQQosContext& context);
    static QJsonObject locationForQos(const ZQQosContext& context);
    static QJsonObject pingForQos(const ZQQosContext& context);
    static QJsonObject coreHardwareInfo();
};

// What a kind of record is: its collector paths and which of its failed
// records are kept for a later batch. One row per kind, in ZQQosEvent.cpp.
struct ZQQosKind {
    const char* name;
    std::shared_ptr<ZQQosBaseEvent> (*make)();
    QString (*pushUrl)();      // none: the record is not sent
    QString (*batchPushUrl)(); // none: the kind is never batched
    bool (*keeps)(const QString& subEvent);

    // The kind of that name; none for a name no kind has.
    static const ZQQosKind* named(const QString& name);
};

// One report for the QoS collector. The kind (named by eventClass, made as
// its subclass) fixes the collector paths and whether a failed record is
// kept; every kind is stored in the cache table the same way, so one table
// holds them all.
class ZQQosBaseEvent : public ZQDatabaseRecord {
public:
    static constexpr const char* KindName = "ZQQosBaseEvent";

    // No record when the fields are empty. The record's own "event_id"
    // replaces any the caller gave.
    static std::shared_ptr<ZQQosBaseEvent> initWithEventType(const QString& eventClass,
                                                             const QJsonObject& params);
    // A record of the kind named, with the stored identity and fields; a name
    // no kind has gives a general record (ZQSQosEvent).
    static std::shared_ptr<ZQQosBaseEvent> rebuild(const QString& eventId, const QString& eventClass,
                                                   const QJsonObject& params);

    QString eventId;
    QString eventClass;
    QJsonObject params;

    QString pushUrl() const;
    QString batchPushUrl() const;
    bool needCache() const;

    QString subEvent() const { return params.value(QStringLiteral("sub_event")).toString(); }
    // {"eventId", "eventClass", "params"}: the launch list's form and the archive.
    QJsonObject modelForm() const;
    QByteArray modelFormText() const;
    static std::shared_ptr<ZQQosBaseEvent> fromModelForm(const QJsonObject& model);
    static std::shared_ptr<ZQQosBaseEvent> fromModelFormText(const QByteArray& text);

    bool isEqual(const ZQQosBaseEvent& other) const { return eventId == other.eventId; }
    const ZQQosKind& kind() const;

    // Storage hooks of the cache table.
    bool insertWithDB(ZQDatabase& db, const QString& tableName) const override;
    bool removeWithDB(ZQDatabase& db, const QString& tableName) const override;
    static QString getCreateTableSqlWithName(const QString& tableName);
    static ZQDatabaseRecordPtr fromResultSet(const ZQResultSet& row);

protected:
    static std::shared_ptr<ZQQosBaseEvent> makeOfKind(const QString& eventClass);
};

// General records: classroom and application events.
class ZQSQosEvent : public ZQQosBaseEvent {
public:
    static constexpr const char* KindName = "ZQSQosEvent";
    static std::shared_ptr<ZQQosBaseEvent> initWithParams(const ZQQosContext& context,
                                                          const QJsonObject& params, bool needClassId);
    static std::shared_ptr<ZQQosBaseEvent> initEventForClassroom(const ZQQosContext& context,
                                                                 const QString& subEvent,
                                                                 const QJsonObject& params = {});
    static std::shared_ptr<ZQQosBaseEvent>
    initEventForApp(const ZQQosContext& context, const QString& subEvent, const QJsonObject& params = {});
    static std::shared_ptr<ZQQosBaseEvent> initEventForException(const ZQQosContext& context,
                                                                 const QString& description);
    static std::shared_ptr<ZQQosBaseEvent> initEventForPreClassTest(const QJsonObject& params);

protected:
    static std::shared_ptr<ZQQosBaseEvent> build(const char* kindName, const ZQQosContext& context,
                                                 const QJsonObject& params, bool needClassId);
};

// Media-engine records; never kept at this level.
class ZQRTCQosEvent : public ZQQosBaseEvent {
public:
    static constexpr const char* KindName = "ZQRTCQosEvent";
    static std::shared_ptr<ZQQosBaseEvent> initWithSubEvent(const ZQQosContext& context,
                                                            const QString& subEvent,
                                                            const QJsonObject& params, bool isAgora);
};

class ZQAgoraQosEvent : public ZQRTCQosEvent {
public:
    static constexpr const char* KindName = "ZQAgoraQosEvent";
    static std::shared_ptr<ZQQosBaseEvent>
    initWithSubEvent(const ZQQosContext& context, const QString& subEvent, const QJsonObject& params = {});
};

class ZQTencentQosEvent : public ZQRTCQosEvent {
public:
    static constexpr const char* KindName = "ZQTencentQosEvent";
    static std::shared_ptr<ZQQosBaseEvent>
    initWithSubEvent(const ZQQosContext& context, const QString& subEvent, const QJsonObject& params = {});
};

// Network records: one "network" object over the network base fields.
class ZQNTQosEvent : public ZQQosBaseEvent {
public:
    static constexpr const char* KindName = "ZQNTQosEvent";
    // Empty when nobody is logged in or no classroom id is known.
    static QJsonObject baseData(const ZQQosContext& context);

    static std::shared_ptr<ZQQosBaseEvent> initForSignal(const ZQQosContext& context, const QString& url,
                                                         bool isResume);
    static std::shared_ptr<ZQQosBaseEvent> initForEpList(const ZQQosContext& context, const QString& url,
                                                         bool isResume);
    static std::shared_ptr<ZQQosBaseEvent> initForSwitch(const ZQQosContext& context, qint64 nodeType,
                                                         const QString& nodeUrl);
    static std::shared_ptr<ZQQosBaseEvent> initForPingTest(const ZQQosContext& context,
                                                           const QJsonArray& results);
    static std::shared_ptr<ZQQosBaseEvent> initForPTFailed(const ZQQosContext& context);
    static std::shared_ptr<ZQQosBaseEvent> initForReStartChooseEpWithType(const ZQQosContext& context,
                                                                          const QString& reason);
    static std::shared_ptr<ZQQosBaseEvent> initForPTSuccessed(const ZQQosContext& context, const QString& ep,
                                                              double range);
    static std::shared_ptr<ZQQosBaseEvent> initForPingNormal(const ZQQosContext& context, bool success,
                                                             const QString& ep, double range);

private:
    static std::shared_ptr<ZQQosBaseEvent> withNetwork(const ZQQosContext& context,
                                                       const QJsonObject& network);
};

class ZQQosDeviceEvent : public ZQQosBaseEvent {
public:
    static constexpr const char* KindName = "ZQQosDeviceEvent";
    static std::shared_ptr<ZQQosBaseEvent> initWithInfo(const ZQQosContext& context, const QJsonObject& info);
};

// Web-resource cache records: sent one by one, never batched.
class ZQResourceLocalEvent : public ZQSQosEvent {
public:
    static constexpr const char* KindName = "ZQResourceLocalEvent";
    static std::shared_ptr<ZQQosBaseEvent> initWithParams(const ZQQosContext& context,
                                                          const QJsonObject& params, bool needClassId);
    static std::shared_ptr<ZQQosBaseEvent> initEventForWebResLocal(const ZQQosContext& context,
                                                                   const QString& subEvent,
                                                                   const QJsonObject& params = {});
};

class ZQXLiveQosEvent : public ZQQosBaseEvent {
public:
    static constexpr const char* KindName = "ZQXLiveQosEvent";
    static std::shared_ptr<ZQQosBaseEvent>
    initWithSubEvent(const ZQQosContext& context, const QString& subEvent, const QJsonObject& params = {});
};
