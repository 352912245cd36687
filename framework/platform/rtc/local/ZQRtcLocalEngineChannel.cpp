/*
 * Takes the engine into and out of a channel and tracks the users in it. join makes a transport
 * and starts entering; the answer comes through transportJoined or transportJoinFailed, and
 * leaving or failing to enter ends in endChannel. m_joined holds from the attempt on, m_confirmed
 * only once the channel has taken the user, and m_linkUp follows the connection. A cut link starts
 * a timer that leads to loseConnection, yet the engine stays joined and can come back. Remote
 * users are kept as entries that outlast their presence, so views and mutes survive a user's going
 * and returning.
 */
#include "ZQRtcLocalEngineCore.h"

#include "ZQRtcHubTransport.h"
#include "ZQRtcLocalEngineLink.h"
#include "ZQRtcLocalHub.h"
#include "ZQRtcMediaServer.h"
#include "platform/settings/ZQSettings.h"
#include "platform/threading/ZQThreadCheck.h"

#include <QDateTime>

// The settings are read at each join, so a changed server counts from the next one. Null means
// that a server is named but cannot be used; the hub is not taken in its place.
std::unique_ptr<ZQRtcTransport> ZQRtcLocalEngine::Core::makeTransport(const QString& credential) {
    const ZQSettings& settings = ZQSettings::shared();
    const QString server = settings.value(QLatin1String(ZQSettings::MediaServer)).trimmed();
    if (server.isEmpty())
        return std::make_unique<ZQRtcHubTransport>(m_hub, m_link);
    QString why;
    if (!ZQRtcMediaServer::isUsable(server, &why)) {
        log(QStringLiteral("media server not used: %1").arg(why));
        return nullptr;
    }
    ZQRtcTransportFactory* factory = ZQRtcTransportFactory::system();
    if (!factory) {
        log(QStringLiteral("media server not reachable: the media module is not available"));
        return nullptr;
    }
    // The lesson's own pass admits only its people where the server checks
    // passes; the build's token serves media lines that carry none.
    const QString token =
        credential.isEmpty() ? settings.value(QLatin1String(ZQSettings::MediaServerToken)) : credential;
    return factory->make(server, token, m_link);
}

int ZQRtcLocalEngine::Core::join(const QString& channel, quint64 uid, const ZQRtc::ChannelAccess& access) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onThreadOf(this));
    if (m_joined)
        return ZQRtc::JoinRejected;
    if (channel.isEmpty() || channel.size() > 64)
        return ZQRtc::InvalidArgument;
    // Id 0 asks for one to be chosen. The remainder plus one lies between 1 and 2147483647, so the
    // result is never 0 itself.
    if (uid == 0)
        uid = quint64(QDateTime::currentMSecsSinceEpoch() % 0x7fffffff) + 1;
    m_transport = makeTransport(access.credential);
    if (!m_transport) {
        reportLater([](Observer& o) { o.onError(ZQRtc::GeneralFailure); });
        return ZQRtc::Refused;
    }
    applyEncoding();
    m_channel = channel;
    m_uid = uid;
    // Set before the transport is asked to join, because the callbacks below ignore whatever
    // reaches them while m_joined is false.
    m_joined = true;
    m_confirmed = false;
    m_linkUp = true;
    m_lost = false;
    m_joinedFor.start();
    m_txBytes = m_rxBytes = 0;
    const int result =
        m_transport->join(channel, access.space, uid, {m_audioMuted, m_videoMuted, m_localVideoEnabled});
    if (result < 0) {
        log(QStringLiteral("channel %1 cannot be entered as user %2").arg(channel).arg(uid));
        // Undoes all that was set above, so that a new join is not rejected as a second one.
        endChannel();
        return result;
    }
    update();
    return ZQRtc::Ok;
}

void ZQRtcLocalEngine::Core::transportJoined() {
    // Both the transport's answer and a link that comes back can lead here; the check lets the
    // join be reported once.
    if (!m_joined || m_confirmed)
        return;
    m_confirmed = true;
    log(QStringLiteral("joined channel %1 as %2").arg(m_channel).arg(m_uid));
    // Copies, so that the reported values hold even if the observer leaves the channel during the
    // report, which clears the members.
    const QString channel = m_channel;
    const quint64 uid = m_uid;
    const int elapsed = int(m_joinedFor.elapsed());
    report([&](Observer& o) { o.onJoinedChannel(channel, uid, elapsed); });
}

void ZQRtcLocalEngine::Core::transportJoinFailed(int code) {
    if (!m_joined)
        return;
    log(QStringLiteral("channel %1 did not take user %2 (error %3)").arg(m_channel).arg(m_uid).arg(code));
    // The channel is ended before the error is told, so an observer that asks already finds the
    // engine outside.
    endChannel();
    report([code](Observer& o) { o.onError(code); });
}

// Unlike a failed join, this only passes the error on; the engine stays in the channel.
void ZQRtcLocalEngine::Core::transportFailed(int code) {
    if (m_joined)
        report([code](Observer& o) { o.onError(code); });
}

void ZQRtcLocalEngine::Core::endChannel() {
    if (m_transport)
        m_transport->leave();
    m_transport.reset();
    for (const Remote& remote : std::as_const(m_remotes)) {
        // An empty picture, so that the user's last one does not stay in the view.
        if (!remote.view.isEmpty())
            render(remote.view, {}, remote.mode);
    }
    // Views and mutes go with the entries, also those set before a join that then failed, and have
    // to be given again for the next channel.
    m_remotes.clear();
    m_joined = false;
    m_confirmed = false;
    m_lostTimer.stop();
    m_channel.clear();
    m_uid = 0;
    update();
}

int ZQRtcLocalEngine::Core::leave() {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onThreadOf(this));
    if (!m_joined)
        return ZQRtc::Ok;
    // Logged first, since endChannel clears the channel's name.
    log(QStringLiteral("left channel %1").arg(m_channel));
    endChannel();
    reportLater([](Observer& o) { o.onLeftChannel(); });
    return ZQRtc::Ok;
}

void ZQRtcLocalEngine::Core::linkChanged(bool up) {
    // A repeated state is ignored, so the timer is not started afresh while the link stays down.
    if (!m_joined || m_linkUp == up)
        return;
    m_linkUp = up;
    if (!up) {
        log(QStringLiteral("connection interrupted"));
        report([](Observer& o) { o.onConnectionInterrupted(); });
        // With the default options the link has 10000 ms to come back. If it does, the timer is
        // stopped below and loseConnection does not run.
        m_lostTimer.start(m_options.connectionLostMs, false, [this] { loseConnection(); });
        return;
    }
    m_lostTimer.stop();
    m_lost = false;
    log(QStringLiteral("connection back"));
    const QString channel = m_channel;
    const quint64 uid = m_uid;
    const int elapsed = int(m_joinedFor.elapsed());
    // The link was cut before the join was confirmed, so its return counts as the first join and
    // not as a rejoin.
    if (!m_confirmed) {
        transportJoined();
        return;
    }
    report([&](Observer& o) { o.onRejoinedChannel(channel, uid, elapsed); });
}

void ZQRtcLocalEngine::Core::loseConnection() {
    if (!m_joined || m_linkUp)
        return;
    m_lost = true;
    for (Remote& remote : m_remotes) {
        // The users are marked absent without an offline report each. When peerJoined names them
        // again later, they are reported as newly joined.
        remote.present = false;
        remote.sound.clear();
    }
    if (m_transport)
        m_transport->drop();
    log(QStringLiteral("connection lost"));
    report([](Observer& o) { o.onConnectionLost(); });
}

void ZQRtcLocalEngine::Core::peerJoined(quint64 uid, ZQRtcTransport::PeerState state) {
    if (!m_joined)
        return;
    // Finds the entry or creates it. One that exists already, say from an earlier stay, keeps its
    // view and mutes.
    Remote& remote = m_remotes[uid];
    // A user announced twice is not reported as joined again; only what differs in the state is
    // told.
    if (remote.present) {
        peerStateChanged(uid, state);
        return;
    }
    remote.present = true;
    remote.state = state;
    remote.size = QSize();
    remote.sound.clear();
    applyReceive(uid);
    const int elapsed = int(m_joinedFor.elapsed());
    log(QStringLiteral("user %1 joined").arg(uid));
    report([&](Observer& o) {
        o.onRemoteJoined(uid, elapsed);
        // Observers start from a user with sound and picture on, so only departures from that are
        // reported.
        if (state.audioMuted)
            o.onRemoteAudioMuted(uid, true);
        if (state.videoMuted)
            o.onRemoteVideoMuted(uid, true);
        if (!state.videoEnabled)
            o.onRemoteVideoEnabled(uid, false);
    });
}

void ZQRtcLocalEngine::Core::peerLeft(quint64 uid, ZQRtc::OfflineReason reason) {
    auto found = m_remotes.find(uid);
    if (!m_joined || found == m_remotes.end() || !found->present)
        return;
    // The entry itself stays for a return, while audioArrived drops sound that still comes in for
    // an absent user.
    found->present = false;
    found->windowLevel = 0;
    found->sound.clear();
    log(QStringLiteral("user %1 left").arg(uid));
    report([&](Observer& o) { o.onRemoteOffline(uid, reason); });
}

void ZQRtcLocalEngine::Core::peerStateChanged(quint64 uid, ZQRtcTransport::PeerState state) {
    auto found = m_remotes.find(uid);
    if (!m_joined || found == m_remotes.end() || !found->present)
        return;
    // Stores the new state and keeps the old one for comparison: if only audioMuted changed, one
    // report is made, and none for an equal state.
    const ZQRtcLocalHub::PeerState old = std::exchange(found->state, state);
    report([&](Observer& o) {
        if (old.audioMuted != state.audioMuted)
            o.onRemoteAudioMuted(uid, state.audioMuted);
        if (old.videoMuted != state.videoMuted)
            o.onRemoteVideoMuted(uid, state.videoMuted);
        if (old.videoEnabled != state.videoEnabled)
            o.onRemoteVideoEnabled(uid, state.videoEnabled);
    });
}

// Outside a channel there is no transport to tell; the flags are kept and join hands them over.
void ZQRtcLocalEngine::Core::publishState() {
    if (m_transport)
        m_transport->setState({m_audioMuted, m_videoMuted, m_localVideoEnabled});
}

int ZQRtcLocalEngine::Core::muteLocalAudio(bool muted) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onThreadOf(this));
    // audioFrame reads this flag as well and stops sending, while the microphone is still read and
    // measured.
    m_audioMuted = muted;
    publishState();
    return ZQRtc::Ok;
}

int ZQRtcLocalEngine::Core::muteLocalVideo(bool muted) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onThreadOf(this));
    m_videoMuted = muted;
    publishState();
    return ZQRtc::Ok;
}

int ZQRtcLocalEngine::Core::muteRemote(quint64 uid, bool audio, bool muted) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onThreadOf(this));
    auto found = m_remotes.find(uid);
    if (found == m_remotes.end())
        return ZQRtc::InvalidArgument;
    (audio ? found->audioMutedByMe : found->videoMutedByMe) = muted;
    // Sound already queued is thrown away, so the user falls silent at once and old sound is not
    // played after unmuting.
    if (audio && muted)
        found->sound.clear();
    applyReceive(uid);
    return ZQRtc::Ok;
}

int ZQRtcLocalEngine::Core::setPlaybackVolume(int volume) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onThreadOf(this));
    if (volume < 0 || volume > 400)
        return ZQRtc::InvalidArgument;
    // Applied by mixRemotes from the next frame on, to the remote users only; mixing, effects and
    // tests keep their loudness.
    m_playbackVolume = volume;
    return ZQRtc::Ok;
}
