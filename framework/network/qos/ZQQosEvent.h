#pragma once

#include "network/database/ZQDatabaseRecord.h"
#include "network/database/ZQResultSet.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <functional>
#include <memory>

class ZQQosBaseEvent;
using ZQQosEventPtr = std::shared_ptr<const ZQQosBaseEvent>;

// Where the classroom id and the network watch's delays come from. The
// classroom context is not part of this library yet, so its id is read
// through a provider that the classroom sets (empty until then).
namespace ZQQosContext {
void setClassroomIdProvider(std::function<QString()> provider);
QString classroomId();
struct PingDelays {
    double qq = 0, baidu = 0, facebook = 0, google = 0;
};
void setPingDelaysProvider(std::function<PingDelays()> provider);
PingDelays pingDelays();
} // namespace ZQQosContext

// The common field groups of every record; each call makes a new object.
class ZQCommonQosData {
public:
    static QJsonObject userForQos();
    static QJsonObject deviceForAgoraQos();
    static QJsonObject deviceForQos();
    static QJsonObject locationForQos();
    static QJsonObject pingForQos();
    static QJsonObject coreHardwareInfo();
};

// One report for the QoS collector. The kind (a subclass, named by eventClass)
// fixes the collector paths and whether a failed record is kept; every kind is
// stored in the cache table the same way, so one table holds them all.
class ZQQosBaseEvent : public ZQDatabaseRecord {
public:
    static constexpr const char* KindName = "ZQQosBaseEvent";

    // No record when the fields are empty. The record's own "event_id"
    // replaces any the caller gave.
    static std::shared_ptr<ZQQosBaseEvent> initWithEventType(const QString& eventClass,
                                                             const QJsonObject& params);
    // A record of the kind named, with the stored identity and fields; a name
    // no kind has keeps the base kind.
    static std::shared_ptr<ZQQosBaseEvent> rebuild(const QString& eventId, const QString& eventClass,
                                                   const QJsonObject& params);

    QString eventId;
    QString eventClass;
    QJsonObject params;

    virtual QString pushUrl() const { return {}; }
    virtual QString batchPushUrl() const { return {}; }
    virtual bool needCache() const { return false; }

    QString subEvent() const { return params.value(QStringLiteral("sub_event")).toString(); }
    // {"eventId", "eventClass", "params"}: the launch list's form and the archive.
    QJsonObject modelForm() const;
    QByteArray modelFormText() const;
    static std::shared_ptr<ZQQosBaseEvent> fromModelForm(const QJsonObject& model);
    static std::shared_ptr<ZQQosBaseEvent> fromModelFormText(const QByteArray& text);

    bool isEqual(const ZQQosBaseEvent& other) const { return eventId == other.eventId; }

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
    static std::shared_ptr<ZQQosBaseEvent> initWithParams(const QJsonObject& params, bool needClassId);
    static std::shared_ptr<ZQQosBaseEvent> initEventForClassroom(const QString& subEvent,
                                                                 const QJsonObject& params = {});
    static std::shared_ptr<ZQQosBaseEvent> initEventForApp(const QString& subEvent,
                                                           const QJsonObject& params = {});
    static std::shared_ptr<ZQQosBaseEvent> initEventForException(const QString& description);
    static std::shared_ptr<ZQQosBaseEvent> initEventForPreClassTest(const QJsonObject& params);

    QString pushUrl() const override;
    QString batchPushUrl() const override;
    bool needCache() const override;

protected:
    static std::shared_ptr<ZQQosBaseEvent> build(const char* kindName, const QJsonObject& params,
                                                 bool needClassId);
};

// Media-engine records; never kept at this level.
class ZQRTCQosEvent : public ZQQosBaseEvent {
public:
    static constexpr const char* KindName = "ZQRTCQosEvent";
    static std::shared_ptr<ZQQosBaseEvent> initWithSubEvent(const QString& subEvent,
                                                            const QJsonObject& params, bool isAgora);
};

class ZQAgoraQosEvent : public ZQRTCQosEvent {
public:
    static constexpr const char* KindName = "ZQAgoraQosEvent";
    static std::shared_ptr<ZQQosBaseEvent> initWithSubEvent(const QString& subEvent,
                                                            const QJsonObject& params = {});
    QString pushUrl() const override;
    QString batchPushUrl() const override;
    bool needCache() const override;
};

class ZQTencentQosEvent : public ZQRTCQosEvent {
public:
    static constexpr const char* KindName = "ZQTencentQosEvent";
    static std::shared_ptr<ZQQosBaseEvent> initWithSubEvent(const QString& subEvent,
                                                            const QJsonObject& params = {});
    QString pushUrl() const override;
    QString batchPushUrl() const override;
    bool needCache() const override;
};

// Network records: one "network" object over the network base fields.
class ZQNTQosEvent : public ZQQosBaseEvent {
public:
    static constexpr const char* KindName = "ZQNTQosEvent";
    // Empty when nobody is logged in or no classroom id is known.
    static QJsonObject baseData();

    static std::shared_ptr<ZQQosBaseEvent> initForSignal(const QString& url, bool isResume);
    static std::shared_ptr<ZQQosBaseEvent> initForEpList(const QString& url, bool isResume);
    static std::shared_ptr<ZQQosBaseEvent> initForSwitch(qint64 nodeType, const QString& nodeUrl);
    static std::shared_ptr<ZQQosBaseEvent> initForPingTest(const QJsonArray& results);
    static std::shared_ptr<ZQQosBaseEvent> initForPTFailed();
    static std::shared_ptr<ZQQosBaseEvent> initForReStartChooseEpWithType(const QString& reason);
    static std::shared_ptr<ZQQosBaseEvent> initForPTSuccessed(const QString& ep, double range);
    static std::shared_ptr<ZQQosBaseEvent> initForPingNormal(bool success, const QString& ep, double range);

    QString pushUrl() const override;
    QString batchPushUrl() const override;

private:
    static std::shared_ptr<ZQQosBaseEvent> withNetwork(const QJsonObject& network);
};

class ZQQosDeviceEvent : public ZQQosBaseEvent {
public:
    static constexpr const char* KindName = "ZQQosDeviceEvent";
    static std::shared_ptr<ZQQosBaseEvent> initWithInfo(const QJsonObject& info);
    QString pushUrl() const override;
};

// Web-resource cache records: sent one by one, never batched.
class ZQResourceLocalEvent : public ZQSQosEvent {
public:
    static constexpr const char* KindName = "ZQResourceLocalEvent";
    static std::shared_ptr<ZQQosBaseEvent> initWithParams(const QJsonObject& params, bool needClassId);
    static std::shared_ptr<ZQQosBaseEvent> initEventForWebResLocal(const QString& subEvent,
                                                                   const QJsonObject& params = {});
    QString pushUrl() const override;
    QString batchPushUrl() const override;
    bool needCache() const override { return false; }
};

class ZQXLiveQosEvent : public ZQQosBaseEvent {
public:
    static constexpr const char* KindName = "ZQXLiveQosEvent";
    static std::shared_ptr<ZQQosBaseEvent> initWithSubEvent(const QString& subEvent,
                                                            const QJsonObject& params = {});
    QString pushUrl() const override;
    bool needCache() const override;
};
