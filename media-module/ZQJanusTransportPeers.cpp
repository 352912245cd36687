/*
 * Keeps this transport's picture of a room on a Janus server up to date and turns it into
 * receiving connections. A new publisher list changes m_peers and receive() changes m_wanted; both
 * lead to reconcile(), which compares the wish with what m_subscriptions records as taken and
 * replaces the subscription where they differ. A subscription grows over several asynchronous
 * answers: attach, join, offer, then the answer to that offer. measure() has to be called
 * repeatedly, as it compares the receivers' byte counts between calls and uses m_stalled to mark
 * users whose media stopped. m_member is told of joins, departures, state changes and failures.
 */
#include "ZQJanusTransport.h"

#include "ZQJanusClient.h"
#include "ZQJanusMessages.h"
#include "ZQWebRtcPeer.h"
#include "platform/threading/ZQThreadCheck.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcJanus)

// The other users of the room: who publishes what, what this engine takes
// of each and over which subscription, and who has stopped sending.

namespace {
// A user whose streams stop arriving, with nothing said of it, has gone
// without leaving (its program or machine ended): the server only notices
// when its session runs out, much later.
constexpr int kVanishedMs = 10000;
} // namespace

// Sorts one server message by kind and sender. The end of a handle is reported only for the
// publisher's own handle, and room events are read from that handle alone. One event may carry
// several of the keys below; they are handled in the order written.
void ZQJanusTransport::handleEvent(const QJsonObject& message) {
    const QString kind = message.value("janus").toString();
    const qint64 sender = message.value("sender").toInteger();
    if (kind == QLatin1String("hangup") || kind == QLatin1String("detached")) {
        // A refusal already reported ends in a hangup too: said once.
        if (sender == m_publisherHandle && m_inRoom && !m_refused) {
            qCWarning(lcJanus).noquote()
                << "the server ended what this user sends:" << message.value("reason").toString();
            m_member->failed(ZQRtc::GeneralFailure);
        }
        return;
    }
    if (kind != QLatin1String("event") || sender != m_publisherHandle)
        return;
    const QJsonObject data = ZQJanusMessages::pluginData(message);
    qCDebug(lcJanus).noquote() << "event" << QJsonDocument(data).toJson(QJsonDocument::Compact);
    if (data.contains("publishers"))
        updatePublishers(data.value("publishers").toArray());
    // A publisher that stops sending is still in the room (it may publish
    // anew, as when its streams change): only what it sent is gone.
    if (data.contains("unpublished") && data.value("unpublished").isDouble())
        unpublished(quint64(data.value("unpublished").toInteger()));
    // The number test here and above matters because Janus reports this user's own departure with
    // the text "ok" in place of an id, which would otherwise read as user 0.
    if (data.contains("leaving") && data.value("leaving").isDouble())
        peerGone(quint64(data.value("leaving").toInteger()), ZQRtc::OfflineReason::Quit);
    if (data.contains("kicked"))
        peerGone(quint64(data.value("kicked").toInteger()), ZQRtc::OfflineReason::Dropped);
    // A publisher's new display name: its new state.
    if (data.contains("id") && data.contains("display") && !data.contains("publishers")) {
        const quint64 uid = quint64(data.value("id").toInteger());
        auto found = m_peers.find(uid);
        // A user without an audio stream stays marked as muted whatever its display says, the same
        // rule updatePublishers() applies.
        PeerState state = stateOf(data.value("display").toString());
        if (found != m_peers.end())
            state.audioMuted = state.audioMuted || found->audioMid.isEmpty();
        if (found != m_peers.end() && !(found->state == state)) {
            found->state = state;
            m_member->peerStateChanged(uid, state);
        }
        // A user that changes its state is there, whether its streams flow or not.
        if (found != m_peers.end())
            revive(uid);
    }
}

// The list may name only some of the publishers: a user it does not name is left as it was, and
// departures are handled by unpublished() and peerGone().
void ZQJanusTransport::updatePublishers(const QJsonArray& publishers) {
    for (const QJsonValue& value : publishers) {
        const QJsonObject publisher = value.toObject();
        const qint64 id = publisher.value("id").toInteger();
        // A missing id reads as 0 and is skipped with the negative ones, before the cast to
        // unsigned could make them look like real users. This user's own entry is skipped too.
        if (id <= 0 || quint64(id) == m_uid)
            continue;
        Peer peer;
        peer.state = stateOf(publisher.value("display").toString());
        const QJsonArray streams = publisher.value("streams").toArray();
        for (const QJsonValue& s : streams) {
            const QJsonObject stream = s.toObject();
            if (stream.value("disabled").toBool())
                continue;
            const QString type = stream.value("type").toString();
            // Later audio streams are ignored, while video mids keep the server's order:
            // subscribe() takes index 0 as the high stream and index 1 as the low one.
            const QString mid = stream.value("mid").toString();
            if (type == QLatin1String("audio") && peer.audioMid.isEmpty())
                peer.audioMid = mid;
            else if (type == QLatin1String("video"))
                peer.videoMids.append(mid);
        }
        // A publisher that sends no sound (another kind of client, or a
        // device it has not got) is heard as one that muted it.
        peer.state.audioMuted = peer.state.audioMuted || peer.audioMid.isEmpty();
        const quint64 uid = quint64(id);
        const auto found = m_peers.constFind(uid);
        if (found == m_peers.cend()) {
            // Stored before the member is told, so that a receive() made from within peerJoined()
            // already finds the user.
            m_peers.insert(uid, peer);
            m_member->peerJoined(uid, peer.state);
        } else if (!(*found == peer)) {
            const bool stateChanged = !(found->state == peer.state);
            m_peers.insert(uid, peer);
            m_subscriptions.remove(uid); // its streams changed: taken anew
            if (stateChanged)
                m_member->peerStateChanged(uid, peer.state);
        }
        // Reached for an unchanged publisher too, where reconcile() returns at once if the wish is
        // already taken. A wish given before the user was known takes effect here.
        reconcile(uid);
    }
}

void ZQJanusTransport::measure() {
    // A sender's sound goes up to the server and down to this user: about
    // one round trip of a link to the server.
    if (m_publisher) {
        // Without a new figure the last known round trip stays in place.
        if (const auto rtt = m_publisher->figures().rttMs)
            m_stats.rttMs = rtt;
    }
    // Collected in the loop and acted on after it: a member that answers with receive() would
    // change m_subscriptions during the iteration.
    QList<quint64> vanished;
    QList<quint64> back;
    for (auto it = m_subscriptions.begin(); it != m_subscriptions.end(); ++it) {
        // No receiver exists while the attach answer is outstanding or when there was nothing to
        // take.
        if (!it->peer)
            continue;
        const ZQWebRtcPeer::Figures figures = it->peer->figures();
        PeerStats& peer = m_stats.peers[it.key()];
        peer.audioLossPercent = figures.lossPercent;
        const std::optional<int> rtt = m_stats.rttMs ? m_stats.rttMs : figures.rttMs;
        // Half the round trip of each of the two links: 40 ms and 60 ms give (40 + 60) / 2 = 50.
        // If only one is known it stands for both, so 40 alone gives 40. The floor of 1 keeps a
        // measured delay from reading 0.
        if (rtt)
            peer.delayMs = qMax(1, (*rtt + (figures.rttMs ? *figures.rttMs : *rtt)) / 2);
        const qint64 bytes = it->peer->receivedBytes();
        // The floor of 0 keeps a first reading of 0 bytes from passing for growth.
        if (bytes > qMax<qint64>(it->bytes, 0) && m_stalled.contains(it.key()))
            back.append(it.key());
        // The quiet clock restarts when the count changes, on the first look, and while no media
        // is expected, so a user who unmutes after an hour still gets the full time. Exactly 10000
        // ms of quiet is not enough; 10001 is.
        if (bytes != it->bytes || !it->quiet.isValid() || !expectsMedia(it.key(), *it)) {
            it->bytes = bytes;
            it->quiet.start();
        } else if (it->quiet.elapsed() > kVanishedMs && !m_stalled.contains(it.key())) {
            vanished.append(it.key());
        }
    }
    for (const quint64 uid : std::as_const(vanished)) {
        qCWarning(lcJanus).noquote() << "user" << uid << "has sent nothing for" << kVanishedMs / 1000
                                     << "s: dropped";
        // Still received: a user whose line stalled comes back by itself.
        m_stalled.insert(uid);
        m_stats.peers.remove(uid);
        m_member->peerLeft(uid, ZQRtc::OfflineReason::Dropped);
    }
    for (const quint64 uid : std::as_const(back)) {
        qCInfo(lcJanus).noquote() << "user" << uid << "sends again";
        revive(uid);
    }
}

// Reverses a drop made by measure() by reporting the user as joined with its latest state. Removal
// from m_stalled is also the test, so several signs of life give one join and callers need not
// check first.
void ZQJanusTransport::revive(quint64 uid) {
    const auto found = m_peers.constFind(uid);
    if (found == m_peers.cend() || !m_stalled.remove(uid))
        return;
    m_member->peerJoined(uid, found->state);
}

// Decides whether silence means anything: a stream counts only if it was asked for, is published
// and is not muted. With muted audio and no video asked for, the result is false.
bool ZQJanusTransport::expectsMedia(quint64 uid, const Subscription& subscription) const {
    const auto found = m_peers.constFind(uid);
    if (found == m_peers.cend())
        return false;
    const bool audio = subscription.taken.audio && !found->audioMid.isEmpty() && !found->state.audioMuted;
    const bool video = subscription.taken.video && !found->videoMids.isEmpty() && !found->state.videoMuted &&
                       found->state.videoEnabled;
    return audio || video;
}

// The user stays in m_peers without streams and the member is told nothing. When it publishes
// again, updatePublishers() finds the entry and so reports no second join.
void ZQJanusTransport::unpublished(quint64 uid) {
    const auto found = m_peers.find(uid);
    if (found == m_peers.end())
        return;
    found->audioMid.clear();
    found->videoMids.clear();
    unsubscribe(uid);
}

// Removal from m_peers doubles as the test for a repeated notice, which then ends here. The entry
// in m_wanted is left alone, so a user who returns under the same id is received by the same wish.
void ZQJanusTransport::peerGone(quint64 uid, ZQRtc::OfflineReason reason) {
    if (!m_peers.remove(uid))
        return;
    unsubscribe(uid);
    m_stats.peers.remove(uid);
    // A dropped user was reported gone already.
    if (!m_stalled.remove(uid))
        m_member->peerLeft(uid, reason);
}

// Call it on the transport's own thread, as the maps are used here without a lock. The new wish
// replaces the earlier one and is kept even for a user not yet known; an empty video means none.
void ZQJanusTransport::receive(quint64 sender, bool audio, std::optional<ZQRtc::StreamType> video) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onThreadOf(this));
    m_wanted.insert(sender, Wanted{audio, video});
    reconcile(sender);
}

void ZQJanusTransport::reconcile(quint64 uid) {
    if (!m_inRoom || !m_peers.contains(uid))
        return;
    const Wanted wanted = m_wanted.value(uid);
    const auto found = m_subscriptions.constFind(uid);
    // Requests are compared, not results: Low asked of a user with a single video is recorded as
    // Low, so the next call does not subscribe again.
    if (found != m_subscriptions.cend() && found->taken == wanted)
        return;
    // The old entry has to go first. subscribe() would reuse it, and the attach answer would find
    // a handle already set and detach the new one.
    unsubscribe(uid);
    subscribe(uid, wanted);
}

// With handle 0 there is nothing to detach yet; an attach answer that later finds no entry
// detaches its handle itself.
void ZQJanusTransport::unsubscribe(quint64 uid) {
    const auto found = m_subscriptions.find(uid);
    if (found == m_subscriptions.end())
        return;
    if (m_client && found->handle != 0)
        m_client->send(found->handle, {{"janus", "detach"}});
    m_subscriptions.erase(found);
}

void ZQJanusTransport::subscribe(quint64 uid, const Wanted& wanted) {
    const Peer peer = m_peers.value(uid);
    QJsonArray streams;
    if (wanted.audio && !peer.audioMid.isEmpty())
        streams.append(QJsonObject{{"feed", qint64(uid)}, {"mid", peer.audioMid}});
    std::optional<ZQRtc::StreamType> video;
    if (wanted.video && !peer.videoMids.isEmpty()) {
        // The low stream where the user sends one, else the only one.
        const bool low = *wanted.video == ZQRtc::StreamType::Low && peer.videoMids.size() > 1;
        // With mids "a" and "b", Low takes "b"; with "a" alone, Low takes "a" and is labelled High
        // below.
        streams.append(QJsonObject{{"feed", qint64(uid)}, {"mid", peer.videoMids.at(low ? 1 : 0)}});
        video = low ? ZQRtc::StreamType::Low : ZQRtc::StreamType::High;
    }
    // Recorded before any answer, and even when there is nothing to take, so that reconcile() sees
    // this wish as dealt with.
    Subscription& subscription = m_subscriptions[uid];
    subscription.taken = wanted;
    if (streams.isEmpty() || !m_client)
        return;
    m_client->send(
        0, {{"janus", "attach"}, {"plugin", ZQJanusMessages::Plugin}},
        [this, uid, streams, video](const QJsonObject& answer) {
            // Looked up again because the map may have changed while the request was out.
            auto found = m_subscriptions.find(uid);
            const qint64 handle = answer.value("data").toObject().value("id").toInteger();
            // The entry may be gone or already hold another handle. The handle just granted is
            // then given back, or it would stay open on the server; a failed attach has no id and
            // nothing to give back.
            if (found == m_subscriptions.end() || found->handle != 0 || handle <= 0) {
                if (handle > 0 && m_client)
                    m_client->send(handle, {{"janus", "detach"}});
                return;
            }
            // Set before the receiver is made, so from here on unsubscribe() can detach it.
            found->handle = handle;
            ZQWebRtcPeer::Sinks sinks;
            // The sinks share ownership of the member and do not reach it through this transport,
            // so a late frame still finds it alive.
            const std::shared_ptr<Member> member = m_member;
            sinks.audio = [member, uid](const ZQRtc::AudioFrame& frame) { member->audioArrived(uid, frame); };
            sinks.video = [member, uid](const ZQRtc::VideoPacket& packet) {
                member->videoArrived(uid, packet);
            };
            sinks.stream = video.value_or(ZQRtc::StreamType::High);
            QString why;
            found->peer = ZQWebRtcPeer::receiver(std::move(sinks), m_timers, &why);
            if (!found->peer) {
                fail(why);
                return;
            }
            // The signals are connected before the join is sent, so no candidate or answer can be
            // missed. Each closure keeps its own handle and cannot send to a later subscription's.
            connect(found->peer.get(), &ZQWebRtcPeer::failed, this, [this, uid](const QString& reason) {
                qCWarning(lcJanus).noquote() << "receiving user" << uid << "failed:" << reason;
                m_member->failed(ZQRtc::GeneralFailure);
            });
            connect(found->peer.get(), &ZQWebRtcPeer::candidate, this,
                    [this, handle](int mline, const QString& c) {
                        if (m_client)
                            m_client->send(handle, {{"janus", "trickle"},
                                                    {"candidate", QJsonObject{{"sdpMLineIndex", mline},
                                                                              {"candidate", c}}}});
                    });
            // The server makes the offer and this side answers; the answer travels with "start",
            // which sets the media flowing.
            connect(found->peer.get(), &ZQWebRtcPeer::answerReady, this, [this, handle](const QString& sdp) {
                if (m_client)
                    m_client->send(handle, {{"janus", "message"},
                                            {"body", QJsonObject{{"request", "start"}}},
                                            {"jsep", QJsonObject{{"type", "answer"}, {"sdp", sdp}}}});
            });
            const QJsonObject body{
                {"request", "join"}, {"ptype", "subscriber"}, {"room", m_room}, {"streams", streams}};
            m_client->send(handle, {{"janus", "message"}, {"body", body}},
                           [this, uid, handle](const QJsonObject& answer) {
                               auto found = m_subscriptions.find(uid);
                               // The handle tells this subscription from one that replaced it for
                               // the same user while the join was out.
                               if (found == m_subscriptions.end() || found->handle != handle || !found->peer)
                                   return;
                               const QJsonObject jsep = answer.value("jsep").toObject();
                               if (jsep.value("type").toString() != QLatin1String("offer")) {
                                   qCWarning(lcJanus).noquote() << "the server offers nothing of user" << uid
                                                                << ":" << ZQJanusMessages::reasonOf(answer);
                                   m_member->failed(ZQRtc::GeneralFailure);
                                   return;
                               }
                               found->peer->takeOffer(jsep.value("sdp").toString());
                           });
        });
}
