#pragma once

#include "platform/rtc/local/ZQRtcLocalTypes.h"
#include "platform/threading/ZQTimer.h"
#include "platform/threading/ZQTimerSource.h"

#include <QObject>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

typedef struct _GstElement GstElement;

// One GStreamer webrtcbin in a pipeline of its own: either the publisher of
// the engine's sound and pictures (Opus, and VP8 in one or two sizes) or the
// receiver of one other user's streams. Its signals come on the thread the
// object lives on; what it receives goes to the sinks from GStreamer's own
// threads.
class ZQWebRtcPeer : public QObject {
    Q_OBJECT
public:
    struct Sinks {
        std::function<void(const ZQRtc::AudioFrame&)> audio;
        std::function<void(const ZQRtc::VideoPacket&)> video;
        ZQRtc::StreamType stream = ZQRtc::StreamType::High; // what the pictures are
    };
    struct Figures {
        std::optional<int> rttMs;
        std::optional<int> lossPercent;
    };

    // Null, with the reason, when the pipeline cannot be made. The timers run
    // on the thread the peer lives on.
    static std::unique_ptr<ZQWebRtcPeer> publisher(const ZQRtc::VideoEncoding& high,
                                                   const std::optional<ZQRtc::VideoEncoding>& low,
                                                   ZQTimerSource& timers, QString* why);
    static std::unique_ptr<ZQWebRtcPeer> receiver(Sinks sinks, ZQTimerSource& timers, QString* why);
    ~ZQWebRtcPeer() override;

    // Publisher: makes the offer once every input has its format, since an
    // offer made earlier lacks the streams' SSRCs and the server then drops
    // their packets. offerReady() or failed() follows.
    void makeOffer();
    void takeAnswer(const QString& sdp);
    // Receiver: takes the server's offer; answerReady() or failed() follows.
    void takeOffer(const QString& sdp);

    void pushAudio(const QVector<qint16>& samples);
    // The encoded bytes of the stream since the last call.
    int pushVideo(const ZQRtcVideoFrame& frame, ZQRtc::StreamType stream);
    void setEncoding(const ZQRtc::VideoEncoding& high, const std::optional<ZQRtc::VideoEncoding>& low);

    // The latest figures; asks the pipeline for new ones.
    Figures figures();
    // Receiver: every byte of the other user's streams that arrived so far.
    qint64 receivedBytes() const;

    // What GStreamer's callbacks reach.
    struct Private;

signals:
    void offerReady(const QString& sdp);
    void answerReady(const QString& sdp);
    void candidate(int mline, const QString& candidate);
    void gatheringDone();
    void failed(const QString& why);

private:
    ZQWebRtcPeer(std::unique_ptr<Private> d, ZQTimerSource& timers);
    void start();
    void offerOnceEveryInputHasCaps();

    std::unique_ptr<Private> d;
    ZQTimer m_capsWait;
};
