#pragma once

#include "ZQRtcLocalTypes.h"

#include <QHash>
#include <QImage>
#include <QString>
#include <memory>
#include <optional>

// How one local engine reaches the others of its channel. Two kinds exist:
// the in-process channel (ZQRtcHubTransport), where the engines of one
// process meet, and the network transport of the media module, where each
// engine publishes to a media server and subscribes to the others there.
// The engine sees no difference.
//
// A transport lives on its engine's thread and is called only there. It tells
// its member from any thread; the member queues what it is told.
class ZQRtcTransport {
public:
    // What a user shows the others of itself.
    struct PeerState {
        bool audioMuted = false;
        bool videoMuted = false;
        bool videoEnabled = true; // the user's camera capture is on
        bool operator==(const PeerState&) const = default;
    };

    // The engine as its transport reaches it.
    class Member {
    public:
        virtual ~Member() = default;
        // The join has gone through; the peers already there follow.
        virtual void joined() = 0;
        // The channel could not be entered (an engine error code); the
        // transport is out of the channel again.
        virtual void joinFailed(int code) = 0;
        virtual void peerJoined(quint64 uid, PeerState state) = 0;
        virtual void peerLeft(quint64 uid, ZQRtc::OfflineReason reason) = 0;
        virtual void peerStateChanged(quint64 uid, PeerState state) = 0;
        virtual void videoArrived(quint64 uid, const ZQRtc::VideoPacket& packet) = 0;
        virtual void audioArrived(quint64 uid, const ZQRtc::AudioFrame& frame) = 0;
        // The own connection was cut (false) or is back (true). After a cut
        // the transport keeps trying to come back by itself.
        virtual void linkChanged(bool up) = 0;
        // Something went wrong that leaves the channel usable: one user's
        // stream, a message the server sent. An engine error code.
        virtual void failed(int code) = 0;
    };

    // Figures of the transport's own, where it measures better than the
    // engine can from what passes through it. Each is absent when unknown.
    struct PeerStats {
        std::optional<int> audioLossPercent;
        std::optional<int> delayMs;
    };
    struct Stats {
        std::optional<int> rttMs;
        std::optional<int> sentVideoBitrateKbps;
        std::optional<int> sentVideoFrameRate;
        QHash<quint64, PeerStats> peers;
    };

    virtual ~ZQRtcTransport() = default;

    // Starts entering the channel of the space as the user; the member hears
    // joined() or joinFailed(). A result below 0 (with nothing started) when
    // the channel or the user id cannot be used at all.
    virtual int join(const QString& channel, ZQRtc::ChannelSpace space, quint64 uid, PeerState state) = 0;
    virtual void leave() = 0;
    virtual void setState(PeerState state) = 0;
    // The engine gave up on its cut connection: the others see it dropped
    // until the connection is back.
    virtual void drop() = 0;

    // Sizes, rates and bit rates of the own streams; the low stream only
    // with dual stream on.
    virtual void setVideoEncoding(const ZQRtc::VideoEncoding& high, const ZQRtc::VideoEncoding& low,
                                  bool dualStream) = 0;
    // Whether anyone takes the stream now: nothing is encoded otherwise.
    virtual bool wantsVideo(ZQRtc::StreamType stream) const = 0;
    // One captured picture for the stream; the encoded bytes it took where
    // the transport knows them at once, else 0.
    virtual int publishVideo(const ZQRtcVideoFrame& frame, ZQRtc::StreamType stream) = 0;
    // One frame of the own sound, as sent.
    virtual void publishAudio(const ZQRtc::AudioFrame& frame) = 0;

    // What the engine takes of a sender: its audio or not, and the video
    // stream it wants, if any. A stream not taken is not received at all.
    virtual void receive(quint64 sender, bool audio, std::optional<ZQRtc::StreamType> video) = 0;

    virtual Stats stats() { return {}; }
};

// Makes the network transports. The media module provides it.
class ZQRtcTransportFactory {
public:
    static constexpr char PartName[] = "rtc-transport";

    // The media module's; null when the module cannot be opened.
    static ZQRtcTransportFactory* system();

    virtual ~ZQRtcTransportFactory() = default;

    // A transport to the media server at the address (checked by the
    // caller), sending the token with every request when it is not empty.
    // The token is a secret: it is never logged.
    virtual std::unique_ptr<ZQRtcTransport> make(const QString& server, const QString& token,
                                                 std::shared_ptr<ZQRtcTransport::Member> member) = 0;
};
