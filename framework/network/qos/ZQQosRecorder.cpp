/*
 * Turns small integer codes into QoS records and passes them to the manager. recordQoSBy picks a
 * family by code range, the family's method finds the sub-event name, and an event is built from
 * the shared context and the caller's params. Nearly all paths end in recordEvent; the terminate
 * code instead puts its text in the manager's cache. The manager is fetched through m_manager at
 * the moment of use, not at construction.
 */
#include "ZQQosRecorder.h"

#include "ZQQoSManager.h"
#include "ZQQosEvent.h"

// The context is kept by reference, so it must outlive the recorder.
ZQQosRecorder::ZQQosRecorder(const ZQQosContext& context, ManagerSource manager)
    : m_context(context)
    , m_manager(std::move(manager)) {}

void ZQQosRecorder::recordQoSBy(Code code, const QJsonObject& params) {
    // Codes 0 and 15 to 99 also take this branch; classRoomSubEvent finds no name for them and
    // nothing is recorded.
    if (code < 100)
        recordClassRoomQoSBy(code, params);
    else if (code >= 300 && code <= 399)
        recordAgoraQoSBy(code, params);
    else if (code == PingReselect)
        recordPingQoSBy(code, params);
    else if (code >= ReplayDownloaderStart && code <= ReplayUserExit)
        recordReplayLocalizationQoSBy(code, params);
}

QString ZQQosRecorder::classRoomSubEvent(Code code) {
    // Indexed directly by code, so the order must follow the enum: entry 5 is
    // USER_ENTER_ROOM_SUCCESS because UserEnterRoomSuccess is 5. A null entry keeps the later ones
    // in place.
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
    // The bound is tested first, so a code such as 99 never indexes the 15 entries.
    if (code >= std::size(subEvents) || !subEvents[code])
        return QString();
    return QLatin1String(subEvents[code]);
}

void ZQQosRecorder::recordClassRoomQoSBy(Code code, const QJsonObject& params) {
    if (code == DeviceOnEnterRoom) {
        reportQosOfDeviceByEnterRoom();
        return;
    }
    if (code == AppTerminate) {
        // Stored as text rather than handed to recordEvent; when no event could be made, the
        // manager is not even fetched.
        if (auto event =
                ZQSQosEvent::initEventForClassroom(m_context, QStringLiteral("USER_APP_TERMINATE"), params))
            m_manager().cacheEvent(event->modelFormText());
        return;
    }
    const QString subEvent = classRoomSubEvent(code);
    if (!subEvent.isEmpty())
        recordClassEvent(subEvent, params);
}

void ZQQosRecorder::recordAgoraQoSBy(Code code, const QJsonObject& params) {
    if (code == AgoraAudioMuteRemote)
        recordClassEvent(QStringLiteral("AGORA_AUDIO_MUTE_REMOTE"), params);
}

void ZQQosRecorder::recordPingQoSBy(Code code, const QJsonObject&) {
    if (code == PingReselect)
        recordEvent(
            ZQNTQosEvent::initForReStartChooseEpWithType(m_context, QStringLiteral("PING_PC_RESELECT")));
}

void ZQQosRecorder::recordReplayLocalizationQoSBy(Code code, const QJsonObject& params) {
    static const char* const subEvents[] = {
        "ZQR_DOWNLOADER_START",      "ZQR_DOWNLOADER_CANCEL",
        "ZQR_DOWNLOADER_STATE",      "ZQR_TASK_STATE",
        "ZQR_PLAYER_URL_CATEGORY",   "ZQR_FILE_CACHE_AUTHORIZATION",
        "ZQR_DISK_SPACE_DISSATISFY", "ZQR_USER_EXIT",
    };
    if (code < ReplayDownloaderStart || code > ReplayUserExit)
        return;
    // The table starts at the first replay code: ReplayTaskState, 604 - 601 = 3, gives
    // ZQR_TASK_STATE. The range check above keeps the unsigned subtraction from wrapping.
    recordReplayQoSEvent(QLatin1String(subEvents[code - ReplayDownloaderStart]), params);
}

void ZQQosRecorder::recordClassEvent(const QString& subEvent, const QJsonObject& params) {
    recordEvent(ZQSQosEvent::initEventForClassroom(m_context, subEvent, params));
}

void ZQQosRecorder::recordQoSEvent(const QString& subEvent, const QJsonObject& params) {
    recordEvent(ZQSQosEvent::initEventForApp(m_context, subEvent, params));
}

void ZQQosRecorder::recordReplayQoSEvent(const QString& subEvent, const QJsonObject& params) {
    // The params travel as one nested object under "append"; when they are empty the key is left
    // out altogether.
    QJsonObject fields;
    if (!params.isEmpty())
        fields.insert(QStringLiteral("append"), params);
    recordEvent(ZQResourceLocalEvent::initEventForWebResLocal(m_context, subEvent, fields));
}

void ZQQosRecorder::reportQosOfDeviceByEnterRoom() {
    recordEvent(ZQQosDeviceEvent::initWithInfo(
        m_context, {{QStringLiteral("event"), QStringLiteral("CLASSROOM")},
                    {QStringLiteral("sub_event"), QStringLiteral("ENTER_CLASSROOM")},
                    {QStringLiteral("event_type"), QStringLiteral("CLASSROOM")}}));
}

// A null event is passed on unchanged, so the manager has to accept one.
void ZQQosRecorder::recordEvent(const std::shared_ptr<const ZQQosBaseEvent>& event) {
    // The manager is made by the first record, even one that turned out to be nothing.
    m_manager().recordEvent(event);
}
