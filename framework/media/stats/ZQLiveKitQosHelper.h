#pragma once

#include "ZQLiveKitSampleCounters.h"
#include "ZQQosHelperProtocol.h"
#include "network/diagnostics/ZQWatchDog.h"
#include "platform/threading/ZQClock.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

class ZQClassroomContext;
class ZQQosSink;
class ZQRoleSource;

// The statistics of one media session: it keeps short windows and samples of
// what the engine reports and, on every trace tick (heartBeat), judges four
// quality flags into the classroom context, sends the engine's trace record
// and reports the system quality to its owner as event 15. It also makes the
// engine's QoS records for the session.
//
// It takes no lock: every call must come on the main thread, where the trace
// tick arrives; the media session hands engine reports over first.
//
// Figures an engine reports as negative or not a number are clamped to 0 in
// what the helper keeps and sends, and take part in no judgement: a video
// report carrying one is neither sampled for the quality flags nor counted
// in the teacher's capture state or the classroom context's figures.
class ZQLiveKitQosHelper {
public:
    enum EngineType : qint64 { Agora = 1, Tencent = 2 };

    struct Services {
        ZQClassroomContext& classroom;
        ZQQosSink& qos; // its context gives the server-corrected time of the samples
        const ZQRoleSource& user;
        ZQLiveKitSampleCounters& counters;
        ZQWatchDog testData;
        // The machine's answers; tests give their own.
        std::function<double()> memoryMiB = &systemMemoryMiB; // the process's resident memory
        ZQClock clock = ZQSystemClock;

        static double systemMemoryMiB();
    };

    static constexpr double GoodFrameRate = 13.0;
    static constexpr double GoodBitRate = 201.0;
    static constexpr int QualityWindow = 5;

    // Writes the test data's template when neither it nor the file exists.
    ZQLiveKitQosHelper(quint64 uid, const QString& channelId, qint64 type, Services services);
    ZQLiveKitQosHelper(const ZQLiveKitQosHelper&) = delete;
    ZQLiveKitQosHelper& operator=(const ZQLiveKitQosHelper&) = delete;

    // The owner, held weakly; it must be a QObject too.
    template <class Delegate> void setDelegate(Delegate* delegate) {
        m_delegateOwner = delegate;
        m_delegate = delegate;
    }
    ZQQosHelperProtocol* delegate() const { return m_delegateOwner ? m_delegate : nullptr; }

    bool backdoorEnable() const { return m_backdoorEnable; }
    QString channelId() const { return m_channelId; }
    quint64 myselfId() const { return m_myselfId; }
    qint64 type() const { return m_type; }
    double frameRate() const { return m_frameRate; }
    double bitRate() const { return m_bitRate; }
    double liveInterupt() const { return m_liveInterupt; }
    std::optional<double> totalCpuUsage() const { return m_agCpuTotalUsage; }

    // What the helper holds now.
    QJsonArray lVideoStatusArr() const { return m_lVideoStatusArr; }
    QJsonArray rVideoStatusArr() const { return m_rVideoStatusArr; }
    QJsonArray rAudioStatusArr() const { return m_rAudioStatusArr; }
    QJsonArray networkArray() const { return m_networkArray; }
    std::optional<QJsonObject> systemQuality() const { return m_systemQuality; }
    QJsonArray arrayCPU() const { return m_arrayCPU; }
    QJsonArray arrayMem() const { return m_arrayMem; }

    // Whether the test-data file is there now; asked when the engine loads.
    void fetchBackdoorIfNeed();

    // User id 0 is the own user.
    void saveNetworkForUser(quint64 uid, double txQuality, double rxQuality);
    void saveLocalVideoStats(double sentBitrate, double sentFrameRate);
    void saveRemoteVideoStats(double receivedBitrate, double receivedFrameRate, double delay, double width,
                              double height, quint64 uid);
    // The engine's total CPU figure; none forgets the last one.
    void reportRtcStats(std::optional<double> cpuTotalUsage);
    void saveAudioQuality(quint64 uid, double quality, double delay, double lost);
    void videoMute(bool muted, qint64 uid);

    // The 30 s step: quality flags, trace record, system quality.
    void heartBeat();
    void collectLiveKitInfo();
    void reportSystemQuality();

    void liveKitInterupt();
    void liveKitResume();

    // A classroom record carrying the last CPU figure.
    void recordQoSEvent(const QString& subEvent);
    // A record of the engine's kind; a trace takes the session's samples along
    // and empties them.
    void recordQosAgora(const QString& subEvent, const QJsonObject& props = {}, bool isTrace = false);

    // The share of the values at or above the threshold; values that are
    // neither numbers nor numeric texts count for nothing.
    static double percentIn(const QList<QJsonValue>& values, double threshold);

private:
    void recordRemoteVideoStats(double receivedBitrate, double receivedFrameRate, double delay, double width,
                                double height, quint64 uid);
    void recordRemoteAudioQuality(quint64 uid, double quality, double delay, double lost);
    bool countsUser(quint64 uid) const;
    QVariantMap testData() const;

    Services m_services;
    bool m_backdoorEnable = false;
    QPointer<QObject> m_delegateOwner;
    ZQQosHelperProtocol* m_delegate = nullptr;
    QString m_channelId;
    quint64 m_myselfId = 0;
    QJsonArray m_lVideoStatusArr;
    QHash<quint64, bool> m_rVideoUserStatus;
    QJsonArray m_rVideoStatusArr;
    QJsonArray m_rAudioStatusArr;
    QJsonObject m_qualityTmpDic;
    std::optional<QJsonObject> m_systemQuality;
    QJsonArray m_networkArray;
    QJsonArray m_arrayCPU;
    QJsonArray m_arrayMem;
    std::optional<double> m_agCpuTotalUsage;
    double m_frameRate = GoodFrameRate;
    double m_bitRate = GoodBitRate;
    double m_liveInterupt = 0;
    qint64 m_type = Agora;
};
