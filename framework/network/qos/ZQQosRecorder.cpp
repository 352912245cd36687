#include "ZQQosRecorder.h"

#include "network/endpoints/ZQEpQos.h"

#include <QJsonArray>

#include "ZQQoSManager.h"
#include "network/route/ZQSwitchRoute.h"
#include "network/watch/ZQGlobalPing.h"

#include <QPointer>

namespace {
QPointer<ZQQoSManager> g_manager;
} // namespace

void ZQQosRecorder::setManager(ZQQoSManager* manager) {
    g_manager = manager;
}

ZQQoSManager& ZQQosRecorder::manager() {
    return g_manager ? *g_manager : ZQQoSManager::sharedInstance();
}

void ZQQosRecorder::recordQoSBy(unsigned code) {
    recordQoSBy(code, {});
}

void ZQQosRecorder::recordQoSBy(unsigned code, const QJsonObject& params) {
    if (code < 100)
        recordClassRoomQoSBy(code, params);
    else if (code >= 300 && code <= 399)
        recordAgoraQoSBy(code, params);
    else if (code == 500)
        recordPingQoSBy(code, params);
    else if (code >= 601 && code <= 608)
        recordReplayLocalizationQoSBy(code, params);
}

void ZQQosRecorder::recordClassRoomQoSBy(unsigned code, const QJsonObject& params) {
    static const char* const subEvents[] = {
        nullptr,
        "USER_ACTIVE_REFRESH",
        "USER_OPEN_ROOM",
        "ENTER_CLASSROOM_LOAD_TIME",
        nullptr, // the device record
        "USER_ENTER_ROOM_SUCCESS",
        "USER_ENTER_ROOM_TIMEOUT",
        "USER_ENTER_ROOM_FAIL",
        "NOTIFY_WEB_EPPOINT",
        "USER_ACTIVE_EXIT",
        "USER_ACTIVE_RESUME",
        nullptr, // kept for the next start
        "SIGNAL_LOST",
        "SIGNAL_ONLINE",
        "REALTIME_SYSTEM_TRACE",
    };
    if (code == 4) {
        reportQosOfDeviceByEnterRoom();
        return;
    }
    if (code == 11) {
        if (auto event = ZQSQosEvent::initEventForClassroom(QStringLiteral("USER_APP_TERMINATE"), params))
            manager().cacheEvent(event->modelFormText());
        return;
    }
    if (code >= std::size(subEvents) || !subEvents[code])
        return;
    recordClassEvent(QLatin1String(subEvents[code]), params);
}

void ZQQosRecorder::recordAgoraQoSBy(unsigned code, const QJsonObject& params) {
    if (code == 300)
        recordClassEvent(QStringLiteral("AGORA_AUDIO_MUTE_REMOTE"), params);
}

void ZQQosRecorder::recordPingQoSBy(unsigned code, const QJsonObject&) {
    if (code == 500)
        manager().recordEvent(
            ZQNTQosEvent::initForReStartChooseEpWithType(QStringLiteral("PING_PC_RESELECT")));
}

void ZQQosRecorder::recordReplayLocalizationQoSBy(unsigned code, const QJsonObject& params) {
    static const char* const subEvents[] = {
        "ZQR_DOWNLOADER_START",      "ZQR_DOWNLOADER_CANCEL",
        "ZQR_DOWNLOADER_STATE",      "ZQR_TASK_STATE",
        "ZQR_PLAYER_URL_CATEGORY",   "ZQR_FILE_CACHE_AUTHORIZATION",
        "ZQR_DISK_SPACE_DISSATISFY", "ZQR_USER_EXIT",
    };
    if (code < 601 || code > 608)
        return;
    recordReplayQoSEvent(QLatin1String(subEvents[code - 601]), params);
}

void ZQQosRecorder::recordClassEvent(const QString& subEvent, const QJsonObject& params) {
    manager().recordEvent(ZQSQosEvent::initEventForClassroom(subEvent, params));
}

void ZQQosRecorder::recordQoSEvent(const QString& subEvent, const QJsonObject& params) {
    manager().recordEvent(ZQSQosEvent::initEventForApp(subEvent, params));
}

void ZQQosRecorder::recordReplayQoSEvent(const QString& subEvent, const QJsonObject& params) {
    QJsonObject fields;
    if (!params.isEmpty())
        fields.insert(QStringLiteral("append"), params);
    manager().recordEvent(ZQResourceLocalEvent::initEventForWebResLocal(subEvent, fields));
}

void ZQQosRecorder::reportQosOfDeviceByEnterRoom() {
    manager().recordEvent(
        ZQQosDeviceEvent::initWithInfo({{QStringLiteral("event"), QStringLiteral("CLASSROOM")},
                                        {QStringLiteral("sub_event"), QStringLiteral("ENTER_CLASSROOM")},
                                        {QStringLiteral("event_type"), QStringLiteral("CLASSROOM")}}));
}

void ZQQosRecorder::installRecorders() {
    installRouteRecorder(ZQSwitchRoute::sharedInstance());
    installWatchRecorder(ZQGlobalPing::sharedInstance());
    ZQEpQos::setDefaultRecorder(&ZQQosRecorder::recordEndpointEvent);
}

void ZQQosRecorder::recordEndpointEvent(const QString& kind, const QVariantMap& fields) {
    const QString url = fields.value(QStringLiteral("url")).toString();
    const QString ep = fields.value(QStringLiteral("ep")).toString();
    const double range = fields.value(QStringLiteral("range")).toDouble();
    std::shared_ptr<ZQQosBaseEvent> record;
    if (kind == QLatin1String(ZQEpQos::EpListKind))
        record = ZQNTQosEvent::initForEpList(url, fields.value(QStringLiteral("isResume")).toBool());
    else if (kind == QLatin1String(ZQEpQos::PingTestKind))
        record = ZQNTQosEvent::initForPingTest(QJsonArray::fromVariantList(fields.value(QStringLiteral("pings")).toList()));
    else if (kind == QLatin1String(ZQEpQos::PingTestSuccessKind))
        record = ZQNTQosEvent::initForPTSuccessed(ep, range);
    else if (kind == QLatin1String(ZQEpQos::PingTestFailKind))
        record = ZQNTQosEvent::initForPTFailed();
    else if (kind == QLatin1String(ZQEpQos::PingNormalKind))
        record = ZQNTQosEvent::initForPingNormal(fields.value(QStringLiteral("success")).toBool(), ep, range);
    manager().recordEvent(record);
}

void ZQQosRecorder::installRouteRecorder(ZQSwitchRoute& route) {
    route.setQosRecorder([](const QString& subEvent, const QVariantMap& params) {
        recordQoSEvent(subEvent, QJsonObject::fromVariantMap(params));
    });
}

void ZQQosRecorder::installWatchRecorder(ZQGlobalPing& watch) {
    watch.setQosRecorder([](const QString& subEvent, const QVariantMap& params) {
        recordClassEvent(subEvent, QJsonObject::fromVariantMap(params));
    });
    QPointer<ZQGlobalPing> watched(&watch);
    ZQQosContext::setPingDelaysProvider([watched] {
        if (!watched)
            return ZQQosContext::PingDelays{};
        const ZQGlobalPing& watch = *watched;
        auto delay = [](const ZQGlobalPingItem* item) { return item ? item->delay() : 0.0; };
        return ZQQosContext::PingDelays{delay(watch.qqPing()), delay(watch.bdPing()), delay(watch.fbPing()),
                                        delay(watch.glPing())};
    });
}
