/*
 * Carries one engine's media and state through the hub of its process. A successful join() stores
 * the channel name, and that name being non-empty is the joined mark which the later hub calls
 * test. publishVideo() encodes each picture and steers the quality of its stream by the bytes it
 * really produced.
 */
#include "ZQRtcHubTransport.h"

#include "ZQRtcLocalHub.h"

#include <QBuffer>

namespace {

constexpr qint64 kSteerEveryMs = 1000;

} // namespace

ZQRtcHubTransport::ZQRtcHubTransport(std::shared_ptr<ZQRtcLocalHub> hub, std::shared_ptr<Member> member)
    : m_hub(std::move(hub))
    , m_member(std::move(member)) {}

ZQRtcHubTransport::~ZQRtcHubTransport() {
    leave();
}

int ZQRtcHubTransport::join(const QString& channel, ZQRtc::ChannelSpace, quint64 uid, PeerState state) {
    // One channel at a time: leave() has to clear the name before another join.
    if (!m_channel.isEmpty())
        return ZQRtc::JoinRejected;
    // A refusal by the hub reaches the member as joinFailed(), while the return value is still Ok;
    // callers must not read Ok as joined.
    if (!m_hub->join(channel, uid, m_member, state)) {
        m_member->joinFailed(ZQRtc::JoinTimedOut);
        return ZQRtc::Ok;
    }
    // Set before joined() is called, so that whatever the member sends from inside it already
    // finds the channel.
    m_channel = channel;
    m_uid = uid;
    m_member->joined();
    return ZQRtc::Ok;
}

void ZQRtcHubTransport::leave() {
    if (m_channel.isEmpty())
        return;
    m_hub->leave(m_channel, m_uid);
    m_channel.clear();
    m_uid = 0;
}

void ZQRtcHubTransport::setState(PeerState state) {
    if (!m_channel.isEmpty())
        m_hub->setState(m_channel, m_uid, state);
}

void ZQRtcHubTransport::drop() {
    // Unlike leave(), this keeps the channel name, so a later leave() still goes to the hub.
    if (!m_channel.isEmpty())
        m_hub->drop(m_channel, m_uid);
}

void ZQRtcHubTransport::setVideoEncoding(const ZQRtc::VideoEncoding& high, const ZQRtc::VideoEncoding& low,
                                         bool dualStream) {
    // Only the bit rates are taken over; the quality reached so far and the running measurement
    // carry on.
    m_high.bitrateKbps = high.bitrateKbps;
    m_low.bitrateKbps = low.bitrateKbps;
    m_dualStream = dualStream;
}

bool ZQRtcHubTransport::wantsVideo(ZQRtc::StreamType stream) const {
    if (m_channel.isEmpty() || (stream == ZQRtc::StreamType::Low && !m_dualStream))
        return false;
    return m_hub->wantsStream(m_channel, m_uid, stream);
}

ZQRtcHubTransport::Encoder& ZQRtcHubTransport::encoder(ZQRtc::StreamType stream) {
    return stream == ZQRtc::StreamType::Low ? m_low : m_high;
}

int ZQRtcHubTransport::publishVideo(const ZQRtcVideoFrame& frame, ZQRtc::StreamType stream) {
    if (m_channel.isEmpty())
        return 0;
    Encoder& e = encoder(stream);
    ZQRtc::VideoPacket packet;
    packet.stream = stream;
    packet.size = frame.size();
    QBuffer buffer(&packet.jpeg);
    buffer.open(QIODevice::WriteOnly);
    frame.toImage().save(&buffer, "JPG", e.quality);
    packet.encodedBytes = int(packet.jpeg.size());
    packet.sentAtMs = ZQRtcLocalHub::nowMs();

    // The quality it spends keeps the stream near its bit rate.
    e.bytes += packet.encodedBytes;
    const qint64 elapsed = packet.sentAtMs - e.since;
    // Zero means that no measurement has begun; the first picture starts the clock and its bytes
    // count towards the first window.
    if (e.since == 0) {
        e.since = packet.sentAtMs;
    } else if (elapsed >= kSteerEveryMs) {
        // Bytes times 8 over milliseconds is kbit/s: 75,000 bytes in 1000 ms make 600, above 550
        // for a target of 500, so quality 60 drops to 55. Between 450 and 550 it stays.
        const double kbps = e.bytes * 8.0 / double(elapsed);
        if (kbps > e.bitrateKbps * 1.1)
            e.quality = qMax(5, e.quality - 5);
        else if (kbps < e.bitrateKbps * 0.9)
            e.quality = qMin(95, e.quality + 5);
        e.bytes = 0;
        e.since = packet.sentAtMs;
    }
    m_hub->publishVideo(m_channel, m_uid, packet);
    return packet.encodedBytes;
}

void ZQRtcHubTransport::publishAudio(const ZQRtc::AudioFrame& frame) {
    if (m_channel.isEmpty())
        return;
    ZQRtc::AudioFrame sent = frame;
    // The samples go out unencoded at two bytes each, so 960 samples count as 1920 bytes.
    sent.encodedBytes = int(frame.samples.size() * 2);
    m_hub->publishAudio(m_channel, m_uid, sent);
}

void ZQRtcHubTransport::receive(quint64 sender, bool audio, std::optional<ZQRtc::StreamType> video) {
    if (!m_channel.isEmpty())
        m_hub->receive(m_channel, m_uid, sender, audio, video);
}
