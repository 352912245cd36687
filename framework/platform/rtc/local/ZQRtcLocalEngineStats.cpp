/*
 * Grades the connection and reports the figures of each statistics period. While the user is in a
 * channel or a last-mile test runs, the timer started by update() calls statsTick(), which turns
 * the counts gathered by the video and audio paths into rates, delays and losses. Those are graded
 * by quality() and reported together, and the period's counts go back to zero. Where no delay was
 * measured, the lateness of the timer itself stands in for it.
 */
#include "ZQRtcLocalEngineCore.h"

#include "ZQRtcLocalHub.h"

#include <QFile>
#include <algorithm>
#include <cmath>

namespace {
constexpr int kLinkDownQuality = 6; // the network-quality grade of a link that is down
} // namespace

int ZQRtcLocalEngine::Core::quality(qint64 delayMs, int lossPercent) const {
    // Each percent of loss weighs as much as 20 ms of delay, and 1 is the best grade. With 60 ms
    // and 2 percent the score is 100, which is no longer below 100 and so gives 3.
    const qint64 score = delayMs + qint64(lossPercent) * 20;
    if (score < 50)
        return 1;
    if (score < 100)
        return 2;
    if (score < 200)
        return 3;
    if (score < 400)
        return 4;
    if (score < 800)
        return 5;
    return 6;
}

// Gives the load of the whole machine since the previous call, as the counters in /proc/stat only
// add up. The first call starts from zero and so covers the time since boot. Where the file cannot
// be read the result is 0.
double ZQRtcLocalEngine::Core::cpuUsage() {
    QFile stat(QStringLiteral("/proc/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = stat.readLine().simplified().split(' ');
    if (fields.size() < 5 || fields[0] != "cpu")
        return 0;
    quint64 total = 0;
    for (qsizetype i = 1; i < fields.size(); ++i)
        total += fields[i].toULongLong();
    // The fourth figure is idle time and the fifth waiting for input and output; both count as not
    // busy.
    const quint64 idle = fields[4].toULongLong() + (fields.size() > 5 ? fields[5].toULongLong() : 0);
    const quint64 totalDelta = total - std::exchange(m_cpuTotal, total);
    const quint64 idleDelta = idle - std::exchange(m_cpuIdle, idle);
    // An idle count that falls wraps round to a huge unsigned number, which the second test
    // catches. Normally, 400 ticks in total with 300 of them idle give 25 percent.
    if (totalDelta == 0 || idleDelta > totalDelta)
        return 0;
    return 100.0 * double(totalDelta - idleDelta) / double(totalDelta);
}

void ZQRtcLocalEngine::Core::statsTick() {
    const qint64 now = ZQRtcLocalHub::nowMs();
    m_lastLateness = qMax<qint64>(0, now - m_statsDueAt);
    // Counted from now rather than from the old due time, so one late tick does not make the next
    // seem late as well.
    m_statsDueAt = now + statsIntervalMs();
    const double seconds = statsIntervalMs() / 1000.0;

    // 250000 bytes in a period of 2 seconds are 2000 kilobits, or 1000 a second.
    const double sentKbps = m_sentBytes * 8 / 1000.0 / seconds;
    if (m_lastmileTest) {
        const int q = quality(m_lastLateness, 0);
        report([&](Observer& o) { o.onLastmileQuality(q); });
    }
    if (m_confirmed) {
        const ZQRtc::LocalVideoStats local{int(std::lround(sentKbps)),
                                           int(std::lround(m_sentFrames / seconds))};
        QList<ZQRtc::RemoteVideoStats> videos;
        QList<ZQRtc::RemoteAudioStats> audios;
        QList<std::pair<quint64, int>> qualities;
        qint64 delaySum = 0;
        int delayCount = 0;
        const int expectedAudio = statsIntervalMs() / ZQRtc::AudioFrameMs;
        // Where the transport measures the way itself (a media server's round
        // trip and packet loss), its figures count; else those of the frames.
        const ZQRtcTransport::Stats measured = m_transport ? m_transport->stats() : ZQRtcTransport::Stats{};
        for (auto it = m_remotes.begin(); it != m_remotes.end(); ++it) {
            Remote& r = *it;
            if (!r.present)
                continue;
            const ZQRtcTransport::PeerStats peer = measured.peers.value(it.key());
            // The transport's figure comes first, then the mean over the user's frames, then the
            // timer's lateness.
            qint64 delay = r.delayCount ? r.delaySum / r.delayCount : m_lastLateness;
            if (peer.delayMs) {
                delay = *peer.delayMs;
                delaySum += delay;
                ++delayCount;
            } else {
                // Frames enter the overall mean one by one, while a delay measured by the
                // transport counts as a single sample.
                delaySum += r.delaySum;
                delayCount += r.delayCount;
            }
            if (r.state.videoEnabled && !r.state.videoMuted && !r.videoMutedByMe) {
                videos.append({it.key(), r.size.width(), r.size.height(),
                               int(std::lround(r.videoBytes * 8 / 1000.0 / seconds)),
                               int(std::lround(r.videoFrames / seconds)),
                               r.stream.value_or(m_remoteDefault)});
            }
            if (!r.state.audioMuted) {
                // Without a measured loss it is worked out from the frames expected: 95 packets of
                // 100 give 5 percent. More packets than expected would give a negative loss, which
                // the bound turns into 0.
                const int loss = peer.audioLossPercent
                                     ? qBound(0, *peer.audioLossPercent, 100)
                                     : qBound(0, 100 - r.audioPackets * 100 / qMax(1, expectedAudio), 100);
                audios.append({it.key(), quality(delay, loss), int(delay), loss});
            }
            qualities.append({it.key(), quality(delay, 0)});
            // The next period starts from zero; the size is kept, as it describes the stream and
            // not the period.
            r.videoBytes = r.delaySum = 0;
            r.videoFrames = r.audioPackets = r.delayCount = 0;
        }
        // A cut link carries nothing: its figures are of the time before.
        const int own =
            !m_linkUp ? kLinkDownQuality : quality(delayCount ? delaySum / delayCount : m_lastLateness, 0);
        // Half the round trip is taken as the way out: 120 ms become 60, which is grade 2.
        const int ownTx =
            !m_linkUp ? kLinkDownQuality : quality(measured.rttMs ? *measured.rttMs / 2 : m_lastLateness, 0);
        // The 1 is the engine's own user, who is not in m_remotes; entries made only to hold a
        // view are not counted.
        const int users = 1 + int(std::count_if(m_remotes.cbegin(), m_remotes.cend(),
                                                [](const Remote& r) { return r.present; }));
        ZQRtc::ChannelStats channel{cpuUsage(), users, m_txBytes, m_rxBytes};
        // All figures are worked out before the observer is called, and onStatsReported() comes
        // last to mark the set as complete.
        report([&](Observer& o) {
            o.onChannelStats(channel);
            o.onLocalVideoStats(local);
            for (const ZQRtc::RemoteVideoStats& v : videos)
                o.onRemoteVideoStats(v);
            for (const ZQRtc::RemoteAudioStats& a : audios)
                o.onRemoteAudioStats(a);
            o.onNetworkQuality(0, ownTx, own);
            for (const auto& [uid, q] : qualities)
                o.onNetworkQuality(uid, q, q);
            o.onStatsReported();
        });
    }
    // Reset even when nothing was reported, so each period counts only its own frames.
    m_sentBytes = 0;
    m_sentFrames = 0;
}
