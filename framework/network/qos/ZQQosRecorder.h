#pragma once

#include <QJsonObject>
#include <QString>
#include <QVariantMap>

class ZQQoSManager;
class ZQSwitchRoute;
class ZQGlobalPing;

// Records QoS events by small integer codes for the classroom code. Records
// go to the shared manager unless another one is set.
class ZQQosRecorder {
public:
    static void setManager(ZQQoSManager* manager);
    static ZQQoSManager& manager();

    static void recordQoSBy(unsigned code);
    static void recordQoSBy(unsigned code, const QJsonObject& params);
    static void recordClassRoomQoSBy(unsigned code, const QJsonObject& params);
    static void recordAgoraQoSBy(unsigned code, const QJsonObject& params);
    static void recordPingQoSBy(unsigned code, const QJsonObject& params);
    static void recordReplayLocalizationQoSBy(unsigned code, const QJsonObject& params);
    static void recordClassEvent(const QString& subEvent, const QJsonObject& params);
    static void recordQoSEvent(const QString& subEvent, const QJsonObject& params);
    static void recordReplayQoSEvent(const QString& subEvent, const QJsonObject& params);
    static void reportQosOfDeviceByEnterRoom();

    // Turns an endpoint service's record (its builder's name and arguments)
    // into a network record for the manager.
    static void recordEndpointEvent(const QString& kind, const QVariantMap& fields);

    // Hands the route switcher's application events and the network watch's
    // classroom events to the recorder, and feeds the watch's delays into
    // every record.
    static void installRecorders();
    static void installRouteRecorder(ZQSwitchRoute& route);
    static void installWatchRecorder(ZQGlobalPing& watch);
};
