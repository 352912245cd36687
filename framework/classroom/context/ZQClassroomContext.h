#pragma once

#include "ZQLocalVideoSample.h"
#include "ZQRemoteVideoSample.h"
#include "ZQReusableRoom.h"
#include "cache/audio/ZQAudioFileManager.h"
#include "web/events/classroom/room/ZQJSEnterRoomEvent.h"

#include <QHash>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

// What the program knows about the classroom the user is in, whichever kind of
// classroom is open: its ids, the open native classroom window, the web
// classroom's media session kept for a reload, the media statistics of the
// class with their summary for the teacher's test page, and the courseware
// audio cache. It holds state only and starts nothing.
//
// The media engines store their statistics from their own threads while the
// pages summarise them and change the classroom on the main thread, so every
// field and store is guarded by one lock. The kept room is destroyed and the
// audio cache called outside it.
class ZQClassroomContext {
public:
    // The machine's answers the summary reports.
    struct Machine {
        std::function<QString()> networkType; // empty when it cannot tell
        std::function<QString()> machineModel;
        static Machine system();
    };
    // The summary, its keys in a fixed order.
    using LiveKitInfo = QList<std::pair<QString, QJsonValue>>;

    // The audio cache must be given; the context owns it for its whole life.
    explicit ZQClassroomContext(std::unique_ptr<ZQAudioFileManager> audioManager,
                                Machine machine = Machine::system());
    ZQClassroomContext(const ZQClassroomContext&) = delete;
    ZQClassroomContext& operator=(const ZQClassroomContext&) = delete;

    // The open native classroom window's controller; it goes away by itself.
    QPointer<QObject> mathController() const;
    void setMathController(QObject* controller);

    // Setting a classroom id other than the current one starts a new
    // classroom (reset); every setting, the same id too, counts an entry and
    // empties the statistics stores.
    QString classroomId() const;
    void setClassroomId(const QString& classroomId);
    bool hasShowExitAlert() const;
    void setHasShowExitAlert(bool shown);
    QString channelId() const;
    void setChannelId(const QString& channelId);
    QString sdkVersion() const;
    void setSdkVersion(const QString& sdkVersion);
    quint64 teacherId() const;
    void setTeacherId(quint64 teacherId);
    // The native classroom window's width over 1920.
    double globalScreenRadio() const;
    void setGlobalScreenRadio(double ratio);
    bool localLasMics() const;
    void setLocalLasMics(bool obtained);

    // Counts one more entry into the classroom.
    void enterRoom(const QString& classroomId);
    // Forgets the channel, the engine's version, the teacher and the teacher's
    // figures. The one-in-five teacher sampler keeps counting.
    void reset();

    // The web classroom's media session: a reload of the same room (same
    // channel, engine and users) takes the kept room over; any other room
    // destroys it.
    void saveSessionWithEvent(const ZQJSEnterRoomEvent& event, std::shared_ptr<ZQReusableRoom> roomFacade);
    std::shared_ptr<ZQReusableRoom> tryReusableSession(const ZQJSEnterRoomEvent& event);
    void resetRoomFacade();

    // Media statistics, from any thread.
    void recordRemoteVideoStats(quint64 userId, const ZQRemoteVideoSample& sample);
    // Keeps one call in five: the fifth, tenth, ... call in the context's life,
    // across classrooms.
    void recordFrAndBrForTeacher(qint64 frameRate, qint64 bitrate);
    qint64 teacherFps() const;
    qint64 teacherBps() const;
    void storeFrameInfo(bool good);
    void storeBitInfo(bool good);
    void storeRxInfo(bool good);
    void storeTxInfo(bool good);
    void storeInteruptInfo(double seconds);
    void storeLocalVideoInfo(const ZQLocalVideoSample& sample);
    void saveCaptureState(bool aboveTwelveFps);
    // Whether the teacher's video was low: no samples, or 70 % or more of them
    // at 12 frames a second or less. Consumes the samples.
    bool captureVideoState();
    // Empty: not valid. Under five entries: valid unless all are NO. Five or
    // more: valid with fewer than four NO.
    static bool isDataValidIn(const QList<bool>& flags);
    // The summary of the samples since the last one (or since the classroom id
    // was set); empties the stores.
    LiveKitInfo gatherLiveKitInfo();
    void cleanLiveKitInfo();

    // The courseware audio cache.
    ZQAudioFileManager& audioFileManager() const { return *m_audioManager; }
    void downLoadArray(const QStringList& urls);
    void downLoadAudioUrl(const QString& url);
    std::optional<QString> filePathSearchByAudioUrl(const QString& url) const;
    void clearAllDownLoad();

    bool isLowDevice() const { return false; }
    bool isRillDevice() const { return false; }
    bool isMediumDevice() const { return false; }

private:
    void resetLocked();
    void cleanLocked();
    void recordTeacherLocked(qint64 frameRate, qint64 bitrate);

    mutable QMutex m_lock;
    const std::unique_ptr<ZQAudioFileManager> m_audioManager;
    const Machine m_machine;

    QPointer<QObject> m_mathController;
    QString m_classroomId;
    bool m_hasShowExitAlert = false;
    QString m_channelId;
    QString m_sdkVersion;
    quint64 m_teacherId = 0;
    double m_globalScreenRadio = 0;
    bool m_localLasMics = false;

    std::shared_ptr<ZQReusableRoom> m_roomFacade;
    std::optional<ZQJSEnterRoomEvent> m_lastRoomEvent;
    QHash<QString, qint64> m_roomEnterInfo; // never emptied

    // The teacher's figures, kept until reset, and the sampler's count of
    // calls, kept for the process's life.
    qint64 m_frameRateTotal = 0;
    qint64 m_bitrateTotal = 0;
    qint64 m_frameCount = 0;
    int m_teacherSampleCalls = 0;

    // The stores each summary covers.
    QMap<quint64, QList<ZQRemoteVideoSample>> m_videoStats;
    QList<bool> m_frameQuality;
    QList<bool> m_bitQuality;
    QList<bool> m_topQuality;
    QList<bool> m_receiveQuality;
    QList<ZQLocalVideoSample> m_locVideoStats;
    QList<bool> m_classVideoStats;
    QList<double> m_interuptInfo;
};
