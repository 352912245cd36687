#pragma once

#include "platform/rtc/local/ZQRtcTransport.h"
#include "platform/threading/ZQTimer.h"
#include "platform/threading/ZQTimerSource.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QUrl>
#include <memory>
#include <optional>

class ZQJanusClient;
class ZQWebRtcPeer;

// The network transport: a channel is one private Janus VideoRoom, the user
// one publisher in it whose feed id is the user id. The engine's sound and
// pictures go out as Opus and VP8 over a GStreamer webrtcbin; each other
// user is received over a webrtcbin of its own, and only the streams the
// engine takes. A publisher's mute states travel in its display name.
//
// Lives on the engine's thread. When the server goes away during a lesson
// it reports the cut and keeps coming back every few seconds until the
// server answers again. A user whose streams stop is reported dropped and
// joined again when they come back.
class ZQJanusTransport : public QObject, public ZQRtcTransport {
    Q_OBJECT
public:
    ZQJanusTransport(const QUrl& server, const QString& token, std::shared_ptr<Member> member,
                     ZQTimerSource& timers = ZQTimerSource::system());
    ~ZQJanusTransport() override;

    // The VideoRoom of a channel: a fixed hash of the space and the name,
    // from 1 to the largest id Janus takes, the same in every program.
    static qint64 roomOf(ZQRtc::ChannelSpace space, const QString& channel);
    // The text a publisher's display name carries its state in, and back.
    static QString displayOf(PeerState state);
    static PeerState stateOf(const QString& display);

    int join(const QString& channel, ZQRtc::ChannelSpace space, quint64 uid, PeerState state) override;
    void leave() override;
    void setState(PeerState state) override;
    void drop() override;
    void setVideoEncoding(const ZQRtc::VideoEncoding& high, const ZQRtc::VideoEncoding& low,
                          bool dualStream) override;
    bool wantsVideo(ZQRtc::StreamType stream) const override;
    int publishVideo(const ZQRtcVideoFrame& frame, ZQRtc::StreamType stream) override;
    void publishAudio(const ZQRtc::AudioFrame& frame) override;
    void receive(quint64 sender, bool audio, std::optional<ZQRtc::StreamType> video) override;
    Stats stats() override;

private:
    struct Wanted {
        bool audio = true;
        std::optional<ZQRtc::StreamType> video = ZQRtc::StreamType::High;
        bool operator==(const Wanted&) const = default;
    };
    struct Peer {
        PeerState state;
        QString audioMid;
        QStringList videoMids; // high first, then low
        bool operator==(const Peer&) const = default;
    };
    struct Subscription {
        Wanted taken;
        qint64 handle = 0;
        std::shared_ptr<ZQWebRtcPeer> peer;
        // Since when nothing of what is taken has arrived.
        qint64 bytes = -1;
        QElapsedTimer quiet;
    };

    void connectToServer();
    void attached(qint64 handle);
    void joinRoom();
    void inRoom(const QJsonObject& data);
    void publish();
    void lost(const QString& why);
    void closeAll();
    void handleEvent(const QJsonObject& message);
    void updatePublishers(const QJsonArray& publishers);
    void unpublished(quint64 uid);
    // Whether the user should be sending something of what is taken of it.
    bool expectsMedia(quint64 uid, const Subscription& subscription) const;
    void measure();
    void peerGone(quint64 uid, ZQRtc::OfflineReason reason);
    // A dropped user shows it is there after all: joined again.
    void revive(quint64 uid);
    void reconcile(quint64 uid);
    void subscribe(quint64 uid, const Wanted& wanted);
    void unsubscribe(quint64 uid);
    void fail(const QString& why);

    const QUrl m_server;
    const QString m_token;
    std::shared_ptr<Member> m_member;
    QPointer<ZQJanusClient> m_client;
    ZQTimerSource& m_timers;
    ZQTimer m_retry;
    ZQTimer m_statsTimer;

    QString m_channel;
    qint64 m_room = 0;
    quint64 m_uid = 0;
    PeerState m_state;
    bool m_active = false;    // join() called and no leave()
    bool m_confirmed = false; // the room took the user once
    bool m_inRoom = false;    // now
    bool m_refused = false;   // the server turned down what this user sends, and it was said
    QElapsedTimer m_outage;   // since the connection was cut, while it is
    qint64 m_publisherHandle = 0;
    std::unique_ptr<ZQWebRtcPeer> m_publisher;
    ZQRtc::VideoEncoding m_high;
    ZQRtc::VideoEncoding m_low{QSize(160, 120), 15, 65};
    bool m_dualStream = false;

    QHash<quint64, Peer> m_peers;
    QHash<quint64, Wanted> m_wanted;
    QHash<quint64, Subscription> m_subscriptions;
    // Users reported dropped since their streams stopped, still in the room
    // as far as the server said: still received, so that their return shows.
    QSet<quint64> m_stalled;
    Stats m_stats;
};

// Makes Janus transports for the engines.
class ZQJanusTransportFactory : public ZQRtcTransportFactory {
public:
    std::unique_ptr<ZQRtcTransport> make(const QString& server, const QString& token,
                                         std::shared_ptr<ZQRtcTransport::Member> member) override;
};
