#pragma once

#include "ZQQosSink.h"

#include <QJsonObject>
#include <QString>
#include <functional>

class ZQQoSManager;

// Makes the common records from the context and hands every record to the
// QoS manager; the classroom code records by small integer codes.
class ZQQosRecorder : public ZQQosSink {
public:
    // The codes of recordQoSBy(); any other value records nothing.
    enum Code : unsigned {
        UserActiveRefresh = 1,
        UserOpenRoom = 2,
        EnterClassroomLoadTime = 3,
        DeviceOnEnterRoom = 4,
        UserEnterRoomSuccess = 5,
        UserEnterRoomTimeout = 6,
        UserEnterRoomFail = 7,
        NotifyWebEndpoint = 8,
        UserActiveExit = 9,
        UserActiveResume = 10,
        AppTerminate = 11, // kept in the cache table for the next start
        SignalLost = 12,
        SignalOnline = 13,
        RealtimeSystemTrace = 14,
        AgoraAudioMuteRemote = 300,
        PingReselect = 500,
        ReplayDownloaderStart = 601,
        ReplayDownloaderCancel = 602,
        ReplayDownloaderState = 603,
        ReplayTaskState = 604,
        ReplayPlayerUrlCategory = 605,
        ReplayFileCacheAuthorization = 606,
        ReplayDiskSpaceDissatisfy = 607,
        ReplayUserExit = 608,
    };

    // The manager is asked for at each record, so whoever supplies it may
    // make it on first use.
    using ManagerSource = std::function<ZQQoSManager&()>;

    ZQQosRecorder(const ZQQosContext& context, ManagerSource manager);

    // The sub-event of a classroom code whose record is a plain classroom
    // record; empty for any other code.
    static QString classRoomSubEvent(Code code);

    void recordQoSBy(Code code, const QJsonObject& params = {});
    void recordClassRoomQoSBy(Code code, const QJsonObject& params);
    void recordAgoraQoSBy(Code code, const QJsonObject& params);
    void recordPingQoSBy(Code code, const QJsonObject& params);
    void recordReplayLocalizationQoSBy(Code code, const QJsonObject& params);
    void recordReplayQoSEvent(const QString& subEvent, const QJsonObject& params);
    void reportQosOfDeviceByEnterRoom();

    // ZQQosSink
    void recordQoSEvent(const QString& subEvent, const QJsonObject& params) override;
    void recordClassEvent(const QString& subEvent, const QJsonObject& params) override;
    void recordEvent(const std::shared_ptr<const ZQQosBaseEvent>& event) override;
    const ZQQosContext& context() const override { return m_context; }

private:
    const ZQQosContext& m_context;
    ManagerSource m_manager;
};
