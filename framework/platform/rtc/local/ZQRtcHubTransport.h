#pragma once

#include "ZQRtcTransport.h"

#include <memory>

class ZQRtcLocalHub;

// The in-process channel: the engines of one process meet in the hub they
// were given. Pictures travel as JPEG, whose quality follows the bit
// rate asked of each stream; sound travels as it was sent.
class ZQRtcHubTransport : public ZQRtcTransport {
public:
    ZQRtcHubTransport(std::shared_ptr<ZQRtcLocalHub> hub, std::shared_ptr<Member> member);
    ~ZQRtcHubTransport() override;

    // The engines of one process hold one lesson at a time: the space does
    // not part its channels.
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

private:
    // The JPEG quality of one stream, steered towards its bit rate.
    struct Encoder {
        int bitrateKbps = 500;
        int quality = 60;
        qint64 bytes = 0;
        qint64 since = 0;
    };
    Encoder& encoder(ZQRtc::StreamType stream);

    std::shared_ptr<ZQRtcLocalHub> m_hub;
    std::shared_ptr<Member> m_member;
    QString m_channel;
    quint64 m_uid = 0;
    bool m_dualStream = false;
    Encoder m_high;
    Encoder m_low{65, 50, 0, 0};
};
