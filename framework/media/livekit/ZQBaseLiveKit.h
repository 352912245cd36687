#pragma once

#include "ZQAudioVolumeInfo.h"
#include "media/sdk/ZQLiveKitEvent.h"
#include "media/stats/ZQLiveKitQosHelper.h"
#include "media/stats/ZQQosHelperProtocol.h"
#include "network/device/ZQDeviceItem.h"
#include "platform/threading/ZQTimer.h"
#include "platform/threading/ZQTimerSource.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class ZQNotificationCenter;

struct ZQBaseLiveKitOptions {
    int cameraWatchdogMs = 5000;     // from a local preview to "no camera"
    int microphoneSilenceMs = 30000; // of own volume 0 before "microphone silent"
};

// The media interface of one classroom session, whichever engine carries it.
// The interface itself supports nothing: its operations answer -1, call their
// completions with -1 or no list, or do nothing. The engine adapters replace
// them and report what their engine tells through the protected reports
// below, which do the duties both engines share: the camera watchdog, the
// microphone-silence timer, the volume report, the connection state and the
// device lists.
//
// Engines report on their own threads. Every report, and every statistic for
// the session's helper, is handed to the main thread before it touches the
// session, the helper or the owner: the event handler is always called on
// the main thread, and the timers run there. Leaving the channel and
// destroying the session cancel the pending watchdogs and the silence timer.
class ZQBaseLiveKit : public QObject, public ZQQosHelperProtocol {
    Q_OBJECT
public:
    enum EngineType : qint64 { Agora = ZQLiveKitQosHelper::Agora, Tencent = ZQLiveKitQosHelper::Tencent };
    // Stream types of the mute operations; any other value counts as Video.
    enum StreamType : qint64 { AudioAndVideo = 1, Audio = 2, Video = 3 };

    using EventHandler = std::function<void(const ZQLiveKitEvent&)>;
    using Completion = std::function<void(qint64 code)>;
    using DeviceList = QList<ZQDeviceItem>;
    using DevicesCompletion = std::function<void(std::optional<DeviceList> devices)>;

    // Makes the session's statistics helper with the same values and observes
    // the notification centre's trace tick, on which it sends the heartbeat.
    ZQBaseLiveKit(quint64 uid, const QString& channelId, qint64 type, ZQLiveKitQosHelper::Services services,
                  ZQNotificationCenter& notifications, ZQBaseLiveKitOptions options = {},
                  QObject* parent = nullptr, ZQTimerSource& timers = ZQTimerSource::system());
    ~ZQBaseLiveKit() override;

    quint64 myselfId() const { return m_myselfId; }
    QString channelId() const { return m_channelId; }
    EventHandler eventHandler() const { return m_eventHandler; }
    // Events without a handler are dropped.
    void setEventHandler(EventHandler handler) { m_eventHandler = std::move(handler); }
    ZQLiveKitQosHelper& qosHelper() const { return *m_qosHelper; }

    // ZQQosHelperProtocol
    QString getVersion() const override { return QStringLiteral("1.0.0"); }
    // Hands the event to the handler on the main thread; from any thread.
    void livKitCallback(const ZQLiveKitEvent& event) override;

    virtual void loadLiveKit(const Completion& completion);
    virtual void loadLiveKit(const QString& appId, const Completion& completion);
    // Sets up the own video on the canvas a render view offers and starts the
    // camera's preview, before the join; an adapter also starts the camera
    // watchdog (scheduleCaptureWatchdog).
    virtual qint64 setupLocalPreview(QObject* canvas);
    virtual qint64 joinLiveChannel(quint64 uid);
    // Cancels the watchdogs and the silence timer, then leaves through the engine.
    qint64 leaveLiveChannel();
    virtual qint64 setupRemoteCanvas(QObject* canvas, quint64 uid);
    virtual qint64 setAudioEnable(bool enabled);
    virtual qint64 setVideoEnable(bool enabled);
    virtual qint64 muteLocalStream(qint64 streamType, bool mute);
    virtual qint64 muteRemoteStream(qint64 streamType, quint64 uid, bool mute);
    // The completion, when given, has run when this returns.
    virtual void enumerateDevices(ZQDeviceItem::Type type, const DevicesCompletion& completion);
    virtual qint32 setSelectedDevice(const ZQDeviceItem& device);
    virtual void audioPlayMixing(const QString& filePath, bool isLoopback, qint64 positionMs);
    virtual void pasueMix() {}
    virtual void resumeMix() {}
    virtual void stopMix() {}
    virtual void playEffect(qint64 soundId, const QString& filePath, qint64 loopCount, bool isPublish);
    virtual void stopEffect(qint64 soundId);
    virtual void stopAllEffects() {}
    virtual void changeVolumeLevel(qint64 level);
    // Cancels the watchdogs and the silence timer, then ends the engine.
    void destroyLiveKit(const Completion& completion);
    virtual void changeRemoteStreamOf(quint64 uid, bool isHighLevel);
    virtual qint64 restoreVideoEncoderConfigration();
    virtual qint64 configureVideoEncoder(qint64 width, qint64 height, qint64 frameRate, qint64 bitRate);
    virtual qint64 currentSDKType() const { return m_type; }

    // The statistics helper's operations, handed to the main thread.
    void fetchBackdoorIfNeed();
    void heartBeat();
    void saveNetworkForUser(quint64 uid, double txQuality, double rxQuality);
    void saveLocalVideoStats(double sentBitrate, double sentFrameRate);
    void saveRemoteVideoStats(double receivedBitrate, double receivedFrameRate, double delay, double width,
                              double height, quint64 uid);
    void reportRtcStats(std::optional<double> cpuTotalUsage);
    void saveAudioQuality(quint64 uid, double quality, double delay, double lost);
    void videoMute(bool muted, qint64 uid);
    void reportSystemQuality();
    void liveKitInterupt();
    void liveKitResume();
    void recordQoSEvent(const QString& subEvent);
    void recordQosAgora(const QString& subEvent, const QJsonObject& props = {}, bool isTrace = false);
    void collectLiveKitInfo();
    // Read on the main thread (a call from another thread waits for it).
    std::optional<double> totalCpuUsage() const;

protected:
    // The engine's side of leaving and ending; the interface supports neither.
    virtual qint64 leaveEngineChannel() { return -1; }
    virtual void destroyEngine(const Completion& completion);

    // Engine reports, from any thread.
    void emitEvent(quint64 code, const QVariant& payload = QVariant());
    // A local preview started: "no camera" follows unless the camera is ready
    // in time. Earlier watchdogs stay.
    void scheduleCaptureWatchdog();
    void reportCameraReady();
    // The own user's entry has uid 0.
    void reportAudioVolumes(const QList<ZQAudioVolumeInfo>& speakers, quint64 totalVolume);
    // The engine confirmed the own join; the adapter records its own join sub-event.
    void reportOwnJoin();
    void reportConnectionLost();
    // The rejoin record carries the properties given.
    void reportConnectionRecovered(const QJsonObject& rejoinProps = {});
    // The engine's QoS record named by the vendor word and the sub-event
    // ("AGORA_CAMERA_READY"); properties go under "extra" by convention.
    void recordAgoraSubEvent(const QString& subEvent, const QJsonObject& props = {});

    // The device list an engine gives: one item per engine device, in its order.
    static DeviceList deviceItems(ZQDeviceItem::Type type,
                                  const QList<std::pair<QString, QString>>& idsAndNames);
    // Runs the query and calls the completion before returning, or, when
    // asynchronous, runs it on a pool thread and calls the completion later on
    // the main thread. The query must hold whatever it reads. Without a
    // completion nothing is asked.
    static void listDevices(std::function<DeviceList()> query, bool async,
                            const DevicesCompletion& completion);

    QString vendorWord() const;
    quint64 volumeCeiling() const;
    bool mySelfHasJoin() const { return m_mySelfHasJoin; }
    int pendingCaptureWatchdogs() const { return int(m_captureWatchdogs.size()); }
    bool isAudioTimerActive() const;

private:
    void cancelTimers();
    void captureDeviceFailure(ZQTimerSource::TimerId watchdog);
    void cancelCaptureWatchdogs();
    void startAudioTimer();
    void stopAudioTimer();
    void recordingDeviceFailure();
    void onTraceTimeNotification();

    quint64 m_myselfId;
    QString m_channelId;
    qint64 m_type;
    EventHandler m_eventHandler;
    std::unique_ptr<ZQLiveKitQosHelper> m_qosHelper;
    ZQNotificationCenter& m_notifications;
    ZQBaseLiveKitOptions m_options;
    ZQTimerSource& m_timers;
    QList<ZQTimerSource::TimerId> m_captureWatchdogs;
    ZQTimer m_audioTimer; // the microphone-silence timer
    bool m_mySelfHasJoin = false;
};
