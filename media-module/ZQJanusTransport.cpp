#include "ZQJanusTransport.h"

#include "ZQJanusClient.h"
#include "ZQWebRtcPeer.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QTimer>
#include <QtEndian>
#include <limits>

Q_DECLARE_LOGGING_CATEGORY(lcJanus)

namespace {

constexpr char kPlugin[] = "janus.plugin.videoroom";
constexpr int kRetryMs = 2000;
constexpr int kStatsMs = 2000;
// A user whose streams stop arriving, with nothing said of it, has gone
// without leaving (its program or machine ended): the server only notices
// when its session runs out, much later.
constexpr int kVanishedMs = 10000;
// VideoRoom errors: the room exists already; the feed id is taken in the room.
constexpr int kRoomExists = 427;
constexpr int kIdExists = 436;
// Janus reads ids as signed 64-bit numbers; 0 would make it pick one.
constexpr quint64 kMaxId = quint64(std::numeric_limits<qint64>::max());

QJsonObject pluginData(const QJsonObject& message) {
    return message.value("plugindata").toObject().value("data").toObject();
}

QString reasonOf(const QJsonObject& answer) {
    const QJsonObject data = pluginData(answer);
    if (data.contains("error"))
        return data.value("error").toString();
    return answer.value("error").toObject().value("reason").toString();
}

// The kinds of the streams that an answer turns down: port 0, or inactive
// (Janus answers an offer it cannot take, such as codecs the room does not
// allow, with such streams instead of an error).
QStringList refusedStreams(const QString& sdp) {
    QStringList refused;
    const QStringList sections = sdp.split(QStringLiteral("\nm="));
    for (qsizetype i = 1; i < sections.size(); ++i) {
        const QString& section = sections.at(i);
        const QStringList words = section.left(section.indexOf(u'\n')).split(u' ');
        if (words.value(1) == QLatin1String("0") || section.contains(QLatin1String("\na=inactive")))
            refused.append(words.value(0));
    }
    return refused;
}

} // namespace

ZQJanusTransport::ZQJanusTransport(const QUrl& server, const QString& token, std::shared_ptr<Member> member)
    : m_server(server)
    , m_token(token)
    , m_member(std::move(member))
    , m_retry(new QTimer(this))
    , m_statsTimer(new QTimer(this)) {
    m_retry->setSingleShot(true);
    m_retry->setInterval(kRetryMs);
    connect(m_retry, &QTimer::timeout, this, &ZQJanusTransport::connectToServer);
    m_statsTimer->setInterval(kStatsMs);
    connect(m_statsTimer, &QTimer::timeout, this, &ZQJanusTransport::measure);
}

ZQJanusTransport::~ZQJanusTransport() {
    leave();
}

qint64 ZQJanusTransport::roomOf(ZQRtc::ChannelSpace space, const QString& channel) {
    // Neither prefix begins the other, so no two channels share an input;
    // every program of any version must derive the same room.
    QByteArray input =
        space == ZQRtc::ChannelSpace::Tencent ? QByteArrayLiteral("trtc:") : QByteArrayLiteral("agora:");
    input += channel.toUtf8();
    const QByteArray digest = QCryptographicHash::hash(input, QCryptographicHash::Sha256);
    const quint64 room = qFromBigEndian<quint64>(digest.constData()) & kMaxId;
    return room == 0 ? 1 : qint64(room);
}

QString ZQJanusTransport::displayOf(PeerState state) {
    return QStringLiteral("tandeo a%1 v%2 c%3")
        .arg(int(state.audioMuted))
        .arg(int(state.videoMuted))
        .arg(int(state.videoEnabled));
}

ZQRtcTransport::PeerState ZQJanusTransport::stateOf(const QString& display) {
    PeerState state;
    const QStringList parts = display.split(u' ');
    for (const QString& part : parts) {
        if (part.size() != 2)
            continue;
        const bool on = part.at(1) == u'1';
        if (part.at(0) == u'a')
            state.audioMuted = on;
        else if (part.at(0) == u'v')
            state.videoMuted = on;
        else if (part.at(0) == u'c')
            state.videoEnabled = on;
    }
    return state;
}

int ZQJanusTransport::join(const QString& channel, ZQRtc::ChannelSpace space, quint64 uid, PeerState state) {
    if (m_active)
        return ZQRtc::JoinRejected;
    if (uid == 0 || uid > kMaxId) {
        qCWarning(lcJanus).noquote() << "user" << uid << "does not fit a Janus room";
        return ZQRtc::InvalidArgument;
    }
    m_channel = channel;
    m_room = roomOf(space, channel);
    m_uid = uid;
    m_state = state;
    m_active = true;
    m_confirmed = false;
    connectToServer();
    return ZQRtc::Ok;
}

void ZQJanusTransport::leave() {
    if (!m_active)
        return;
    m_active = false;
    m_retry->stop();
    if (m_client && m_inRoom && m_publisherHandle != 0)
        m_client->send(m_publisherHandle,
                       {{"janus", "message"}, {"body", QJsonObject{{"request", "leave"}}}});
    closeAll();
}

void ZQJanusTransport::closeAll() {
    m_statsTimer->stop();
    m_subscriptions.clear();
    m_publisher.reset();
    m_publisherHandle = 0;
    m_inRoom = false;
    if (m_client) {
        m_client->disconnect(this);
        // Ending the session lets the server tell the others at once.
        m_client->close();
        m_client = nullptr;
    }
}

void ZQJanusTransport::connectToServer() {
    if (!m_active)
        return;
    m_client = new ZQJanusClient(m_server, m_token, this);
    connect(m_client, &ZQJanusClient::broken, this, &ZQJanusTransport::lost);
    connect(m_client, &ZQJanusClient::event, this, &ZQJanusTransport::handleEvent);
    connect(m_client, &ZQJanusClient::ready, this, [this] {
        m_client->send(0, {{"janus", "attach"}, {"plugin", kPlugin}}, [this](const QJsonObject& answer) {
            const qint64 handle = answer.value("data").toObject().value("id").toInteger();
            if (answer.value("janus").toString() != QLatin1String("success") || handle <= 0) {
                fail(QStringLiteral("the server has no VideoRoom: %1").arg(reasonOf(answer)));
                return;
            }
            attached(handle);
        });
    });
    m_client->open();
}

void ZQJanusTransport::attached(qint64 handle) {
    m_publisherHandle = handle;
    // Not listed: only those who know the lesson find its room.
    const QJsonObject create{{"request", "create"},    {"room", m_room},       {"is_private", true},
                             {"publishers", 16},       {"audiocodec", "opus"}, {"videocodec", "vp8"},
                             {"notify_joining", false}};
    m_client->send(handle, {{"janus", "message"}, {"body", create}}, [this](const QJsonObject& answer) {
        const QJsonObject data = pluginData(answer);
        // A room made by another user in the meantime is as good.
        if (data.value("videoroom").toString() != QLatin1String("created") &&
            data.value("error_code").toInt() != kRoomExists) {
            fail(QStringLiteral("the room could not be made: %1").arg(reasonOf(answer)));
            return;
        }
        joinRoom();
    });
}

void ZQJanusTransport::joinRoom() {
    const QJsonObject body{{"request", "join"},
                           {"ptype", "publisher"},
                           {"room", m_room},
                           {"id", qint64(m_uid)},
                           {"display", displayOf(m_state)}};
    m_client->send(m_publisherHandle, {{"janus", "message"}, {"body", body}},
                   [this](const QJsonObject& answer) {
                       const QJsonObject data = pluginData(answer);
                       if (data.value("videoroom").toString() == QLatin1String("joined")) {
                           inRoom(data);
                           return;
                       }
                       const bool taken = data.value("error_code").toInt() == kIdExists;
                       if (!m_confirmed || taken) {
                           qCWarning(lcJanus).noquote()
                               << "room" << m_room << "did not take user" << m_uid << ":" << reasonOf(answer);
                           closeAll();
                           m_active = false;
                           m_member->joinFailed(ZQRtc::JoinTimedOut);
                       } else {
                           lost(QStringLiteral("the room refused the user again: %1").arg(reasonOf(answer)));
                       }
                   });
}

void ZQJanusTransport::inRoom(const QJsonObject& data) {
    m_inRoom = true;
    if (!m_confirmed) {
        m_confirmed = true;
        m_member->joined();
    } else {
        if (m_outage.isValid())
            qCInfo(lcJanus).noquote()
                << "media server connection back after" << m_outage.elapsed() / 1000 << "s";
        m_outage.invalidate();
        m_member->linkChanged(true);
    }
    // Who is there now; those gone while the connection was cut have left.
    const QJsonArray publishers = data.value("publishers").toArray();
    QSet<quint64> present;
    for (const QJsonValue& p : publishers)
        present.insert(quint64(p.toObject().value("id").toInteger()));
    const QList<quint64> known = m_peers.keys();
    for (const quint64 uid : known) {
        if (!present.contains(uid))
            peerGone(uid, ZQRtc::OfflineReason::Dropped);
    }
    updatePublishers(publishers);
    publish();
    m_statsTimer->start();
}

void ZQJanusTransport::publish() {
    m_refused = false;
    QString why;
    m_publisher = ZQWebRtcPeer::publisher(m_high, m_dualStream ? std::optional(m_low) : std::nullopt, &why);
    if (!m_publisher) {
        fail(why);
        return;
    }
    const qint64 handle = m_publisherHandle;
    connect(m_publisher.get(), &ZQWebRtcPeer::failed, this, [this](const QString& reason) {
        qCWarning(lcJanus).noquote() << "sending failed:" << reason;
        m_member->failed(ZQRtc::GeneralFailure);
    });
    connect(m_publisher.get(), &ZQWebRtcPeer::candidate, this,
            [this, handle](int mline, const QString& candidate) {
                if (m_client)
                    m_client->send(handle, {{"janus", "trickle"},
                                            {"candidate", QJsonObject{{"sdpMLineIndex", mline},
                                                                      {"candidate", candidate}}}});
            });
    connect(m_publisher.get(), &ZQWebRtcPeer::gatheringDone, this, [this, handle] {
        if (m_client)
            m_client->send(handle, {{"janus", "trickle"}, {"candidate", QJsonObject{{"completed", true}}}});
    });
    connect(m_publisher.get(), &ZQWebRtcPeer::offerReady, this, [this, handle](const QString& sdp) {
        if (!m_client)
            return;
        const QJsonObject body{{"request", "publish"}, {"display", displayOf(m_state)}};
        m_client->send(
            handle,
            {{"janus", "message"}, {"body", body}, {"jsep", QJsonObject{{"type", "offer"}, {"sdp", sdp}}}},
            [this](const QJsonObject& answer) {
                const QJsonObject jsep = answer.value("jsep").toObject();
                if (!m_publisher || jsep.value("type").toString() != QLatin1String("answer")) {
                    qCWarning(lcJanus).noquote()
                        << "the server refused what this user sends:" << reasonOf(answer);
                    m_member->failed(ZQRtc::GeneralFailure);
                    return;
                }
                const QString sdp = jsep.value("sdp").toString();
                if (const QStringList refused = refusedStreams(sdp); !refused.isEmpty()) {
                    qCWarning(lcJanus).noquote()
                        << "the server refused what this user sends:" << refused.join(QStringLiteral(", "))
                        << "not taken";
                    m_refused = true;
                    m_member->failed(ZQRtc::GeneralFailure);
                }
                m_publisher->takeAnswer(sdp);
            });
    });
    m_publisher->makeOffer();
}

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
    const QJsonObject data = pluginData(message);
    qCDebug(lcJanus).noquote() << "event" << QJsonDocument(data).toJson(QJsonDocument::Compact);
    if (data.contains("publishers"))
        updatePublishers(data.value("publishers").toArray());
    // A publisher that stops sending is still in the room (it may publish
    // anew, as when its streams change): only what it sent is gone.
    if (data.contains("unpublished") && data.value("unpublished").isDouble())
        unpublished(quint64(data.value("unpublished").toInteger()));
    if (data.contains("leaving") && data.value("leaving").isDouble())
        peerGone(quint64(data.value("leaving").toInteger()), ZQRtc::OfflineReason::Quit);
    if (data.contains("kicked"))
        peerGone(quint64(data.value("kicked").toInteger()), ZQRtc::OfflineReason::Dropped);
    // A publisher's new display name: its new state.
    if (data.contains("id") && data.contains("display") && !data.contains("publishers")) {
        const quint64 uid = quint64(data.value("id").toInteger());
        auto found = m_peers.find(uid);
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

void ZQJanusTransport::updatePublishers(const QJsonArray& publishers) {
    for (const QJsonValue& value : publishers) {
        const QJsonObject publisher = value.toObject();
        const qint64 id = publisher.value("id").toInteger();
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
            m_peers.insert(uid, peer);
            m_member->peerJoined(uid, peer.state);
        } else if (!(*found == peer)) {
            const bool stateChanged = !(found->state == peer.state);
            m_peers.insert(uid, peer);
            m_subscriptions.remove(uid); // its streams changed: taken anew
            if (stateChanged)
                m_member->peerStateChanged(uid, peer.state);
        }
        reconcile(uid);
    }
}

void ZQJanusTransport::measure() {
    // A sender's sound goes up to the server and down to this user: about
    // one round trip of a link to the server.
    if (m_publisher) {
        if (const auto rtt = m_publisher->figures().rttMs)
            m_stats.rttMs = rtt;
    }
    QList<quint64> vanished;
    QList<quint64> back;
    for (auto it = m_subscriptions.begin(); it != m_subscriptions.end(); ++it) {
        if (!it->peer)
            continue;
        const ZQWebRtcPeer::Figures figures = it->peer->figures();
        PeerStats& peer = m_stats.peers[it.key()];
        peer.audioLossPercent = figures.lossPercent;
        const std::optional<int> rtt = m_stats.rttMs ? m_stats.rttMs : figures.rttMs;
        if (rtt)
            peer.delayMs = qMax(1, (*rtt + (figures.rttMs ? *figures.rttMs : *rtt)) / 2);
        const qint64 bytes = it->peer->receivedBytes();
        if (bytes > qMax<qint64>(it->bytes, 0) && m_stalled.contains(it.key()))
            back.append(it.key());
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

void ZQJanusTransport::revive(quint64 uid) {
    const auto found = m_peers.constFind(uid);
    if (found == m_peers.cend() || !m_stalled.remove(uid))
        return;
    m_member->peerJoined(uid, found->state);
}

bool ZQJanusTransport::expectsMedia(quint64 uid, const Subscription& subscription) const {
    const auto found = m_peers.constFind(uid);
    if (found == m_peers.cend())
        return false;
    const bool audio = subscription.taken.audio && !found->audioMid.isEmpty() && !found->state.audioMuted;
    const bool video = subscription.taken.video && !found->videoMids.isEmpty() && !found->state.videoMuted &&
                       found->state.videoEnabled;
    return audio || video;
}

void ZQJanusTransport::unpublished(quint64 uid) {
    const auto found = m_peers.find(uid);
    if (found == m_peers.end())
        return;
    found->audioMid.clear();
    found->videoMids.clear();
    unsubscribe(uid);
}

void ZQJanusTransport::peerGone(quint64 uid, ZQRtc::OfflineReason reason) {
    if (!m_peers.remove(uid))
        return;
    unsubscribe(uid);
    m_stats.peers.remove(uid);
    // A dropped user was reported gone already.
    if (!m_stalled.remove(uid))
        m_member->peerLeft(uid, reason);
}

void ZQJanusTransport::receive(quint64 sender, bool audio, std::optional<ZQRtc::StreamType> video) {
    m_wanted.insert(sender, Wanted{audio, video});
    reconcile(sender);
}

void ZQJanusTransport::reconcile(quint64 uid) {
    if (!m_inRoom || !m_peers.contains(uid))
        return;
    const Wanted wanted = m_wanted.value(uid);
    const auto found = m_subscriptions.constFind(uid);
    if (found != m_subscriptions.cend() && found->taken == wanted)
        return;
    unsubscribe(uid);
    subscribe(uid, wanted);
}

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
        streams.append(QJsonObject{{"feed", qint64(uid)}, {"mid", peer.videoMids.at(low ? 1 : 0)}});
        video = low ? ZQRtc::StreamType::Low : ZQRtc::StreamType::High;
    }
    Subscription& subscription = m_subscriptions[uid];
    subscription.taken = wanted;
    if (streams.isEmpty() || !m_client)
        return;
    m_client->send(
        0, {{"janus", "attach"}, {"plugin", kPlugin}},
        [this, uid, streams, video](const QJsonObject& answer) {
            auto found = m_subscriptions.find(uid);
            const qint64 handle = answer.value("data").toObject().value("id").toInteger();
            if (found == m_subscriptions.end() || found->handle != 0 || handle <= 0) {
                if (handle > 0 && m_client)
                    m_client->send(handle, {{"janus", "detach"}});
                return;
            }
            found->handle = handle;
            ZQWebRtcPeer::Sinks sinks;
            const std::shared_ptr<Member> member = m_member;
            sinks.audio = [member, uid](const ZQRtc::AudioFrame& frame) { member->audioArrived(uid, frame); };
            sinks.video = [member, uid](const ZQRtc::VideoPacket& packet) {
                member->videoArrived(uid, packet);
            };
            sinks.stream = video.value_or(ZQRtc::StreamType::High);
            QString why;
            found->peer = ZQWebRtcPeer::receiver(std::move(sinks), &why);
            if (!found->peer) {
                fail(why);
                return;
            }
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
                               if (found == m_subscriptions.end() || found->handle != handle || !found->peer)
                                   return;
                               const QJsonObject jsep = answer.value("jsep").toObject();
                               if (jsep.value("type").toString() != QLatin1String("offer")) {
                                   qCWarning(lcJanus).noquote() << "the server offers nothing of user" << uid
                                                                << ":" << reasonOf(answer);
                                   m_member->failed(ZQRtc::GeneralFailure);
                                   return;
                               }
                               found->peer->takeOffer(jsep.value("sdp").toString());
                           });
        });
}

void ZQJanusTransport::lost(const QString& why) {
    // Each retry of an outage fails the same way: said once.
    if (!m_outage.isValid())
        qCWarning(lcJanus).noquote() << "media server connection:" << why;
    const bool wasIn = m_inRoom;
    closeAll();
    if (!m_active)
        return;
    if (!m_confirmed) {
        m_active = false;
        m_member->joinFailed(ZQRtc::JoinTimedOut);
        return;
    }
    if (!m_outage.isValid())
        m_outage.start();
    if (wasIn)
        m_member->linkChanged(false);
    m_retry->start();
}

void ZQJanusTransport::fail(const QString& why) {
    lost(why);
}

void ZQJanusTransport::drop() {
    // The engine has forgotten the others: whoever the room lists on the
    // return is new to it.
    m_peers.clear();
    m_stalled.clear();
    m_subscriptions.clear();
    m_stats.peers.clear();
}

void ZQJanusTransport::setState(PeerState state) {
    if (state == m_state)
        return;
    m_state = state;
    if (m_client && m_inRoom)
        m_client->send(m_publisherHandle,
                       {{"janus", "message"},
                        {"body", QJsonObject{{"request", "configure"}, {"display", displayOf(state)}}}});
}

void ZQJanusTransport::setVideoEncoding(const ZQRtc::VideoEncoding& high, const ZQRtc::VideoEncoding& low,
                                        bool dualStream) {
    const bool republish = dualStream != m_dualStream;
    m_high = high;
    m_low = low;
    m_dualStream = dualStream;
    if (!m_publisher)
        return;
    if (republish) {
        // Another number of pictures: published anew.
        m_publisher.reset();
        m_client->send(m_publisherHandle,
                       {{"janus", "message"}, {"body", QJsonObject{{"request", "unpublish"}}}},
                       [this](const QJsonObject&) {
                           if (m_inRoom && !m_publisher)
                               publish();
                       });
        return;
    }
    m_publisher->setEncoding(high, dualStream ? std::optional(low) : std::nullopt);
}

bool ZQJanusTransport::wantsVideo(ZQRtc::StreamType stream) const {
    return m_publisher && (stream == ZQRtc::StreamType::High || m_dualStream);
}

int ZQJanusTransport::publishVideo(const ZQRtcVideoFrame& frame, ZQRtc::StreamType stream) {
    return m_publisher ? m_publisher->pushVideo(frame, stream) : 0;
}

void ZQJanusTransport::publishAudio(const ZQRtc::AudioFrame& frame) {
    if (m_publisher)
        m_publisher->pushAudio(frame.samples);
}

ZQRtcTransport::Stats ZQJanusTransport::stats() {
    return m_stats;
}

std::unique_ptr<ZQRtcTransport>
ZQJanusTransportFactory::make(const QString& server, const QString& token,
                              std::shared_ptr<ZQRtcTransport::Member> member) {
    return std::make_unique<ZQJanusTransport>(QUrl(server), token, std::move(member));
}
