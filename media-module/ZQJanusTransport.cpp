/*
 * Joins a channel as a VideoRoom publisher and keeps the user there through cuts of the
 * connection. A connection runs as a chain of callbacks: session ready, plugin attached, room
 * created or found, user joined, own streams offered. The first join either succeeds or ends in
 * joinFailed(); once m_confirmed is set, a cut leads through lost() to a timed retry that runs the
 * same chain again. m_client, m_publisher and the subscriptions belong to one connection and go in
 * closeAll(), while m_peers outlives it, so that inRoom() can tell who left meanwhile.
 */
#include "ZQJanusTransport.h"

#include "ZQJanusClient.h"
#include "ZQJanusMessages.h"
#include "ZQWebRtcPeer.h"
#include "platform/threading/ZQThreadCheck.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QtEndian>
#include <limits>

Q_DECLARE_LOGGING_CATEGORY(lcJanus)

namespace {

constexpr int kRetryMs = 2000;
constexpr int kStatsMs = 2000;
// VideoRoom errors: the room exists already; the feed id is taken in the room.
constexpr int kRoomExists = 427;
constexpr int kIdExists = 436;
// Janus reads ids as signed 64-bit numbers; 0 would make it pick one.
constexpr quint64 kMaxId = quint64(std::numeric_limits<qint64>::max());

// The kinds of the streams that an answer turns down: port 0, or inactive
// (Janus answers an offer it cannot take, such as codecs the room does not
// allow, with such streams instead of an error).
QStringList refusedStreams(const QString& sdp) {
    QStringList refused;
    // The part before the first "m=" describes the session, so the loop starts at 1. A section
    // begins like "video 0 UDP/TLS/RTP/SAVPF 96": the first word is the kind, the second the port,
    // and this one counts as refused.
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

ZQJanusTransport::ZQJanusTransport(const QUrl& server, const QString& token, std::shared_ptr<Member> member,
                                   ZQTimerSource& timers)
    : m_server(server)
    , m_token(token)
    , m_member(std::move(member))
    , m_timers(timers)
    , m_retry(timers, this)
    , m_statsTimer(timers, this) {}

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
    // The first eight bytes, read big-endian so that the processor's byte order does not matter,
    // with the top bit cleared to stay within a signed id: 0xFFFFFFFFFFFFFFFF becomes
    // 0x7FFFFFFFFFFFFFFF.
    const quint64 room = qFromBigEndian<quint64>(digest.constData()) & kMaxId;
    return room == 0 ? 1 : qint64(room);
}

// A user with audio muted and video enabled but not muted gets "tandeo a1 v0 c1". stateOf() reads
// this form back, so both must change together.
QString ZQJanusTransport::displayOf(PeerState state) {
    return QStringLiteral("tandeo a%1 v%2 c%3")
        .arg(int(state.audioMuted))
        .arg(int(state.videoMuted))
        .arg(int(state.videoEnabled));
}

// Looks at two-character words alone, in whatever order, so "tandeo" is passed over. A letter that
// is missing leaves the default of PeerState, and a second character other than 1 reads as off.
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

// Ok means that the attempt has begun; the outcome comes later through joined() or joinFailed() of
// the member. The uid becomes the feed id in the room, hence the range from 1 to kMaxId.
int ZQJanusTransport::join(const QString& channel, ZQRtc::ChannelSpace space, quint64 uid, PeerState state) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onThreadOf(this));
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
    // Must be set before connectToServer(), which does nothing while it is false.
    m_active = true;
    m_confirmed = false;
    connectToServer();
    return ZQRtc::Ok;
}

void ZQJanusTransport::leave() {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onThreadOf(this));
    if (!m_active)
        return;
    m_active = false;
    // A retry left running would open a second connection if join() were called again within its 2
    // s.
    m_retry.stop();
    // Sent before closeAll(), whose close() lets requests already sent go out.
    if (m_client && m_inRoom && m_publisherHandle != 0)
        m_client->send(m_publisherHandle,
                       {{"janus", "message"}, {"body", QJsonObject{{"request", "leave"}}}});
    closeAll();
}

void ZQJanusTransport::closeAll() {
    m_statsTimer.stop();
    m_subscriptions.clear();
    m_publisher.reset();
    m_publisherHandle = 0;
    m_inRoom = false;
    if (m_client) {
        // Keeps broken() and event() of the closing client from reaching this object; callbacks
        // still waiting are cleared by close() itself, which also takes over the deletion.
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
        m_client->send(0, {{"janus", "attach"}, {"plugin", ZQJanusMessages::Plugin}},
                       [this](const QJsonObject& answer) {
                           const qint64 handle = answer.value("data").toObject().value("id").toInteger();
                           if (answer.value("janus").toString() != QLatin1String("success") || handle <= 0) {
                               fail(QStringLiteral("the server has no VideoRoom: %1")
                                        .arg(ZQJanusMessages::reasonOf(answer)));
                               return;
                           }
                           attached(handle);
                       });
    });
    m_client->open();
}

// Runs again on each return, as the room may be gone from the server by then. Its codecs are
// limited to Opus and VP8; streams turned down for that are found by refusedStreams() in
// publish().
void ZQJanusTransport::attached(qint64 handle) {
    m_publisherHandle = handle;
    // Not listed: only those who know the lesson find its room.
    const QJsonObject create{{"request", "create"},    {"room", m_room},       {"is_private", true},
                             {"publishers", 16},       {"audiocodec", "opus"}, {"videocodec", "vp8"},
                             {"notify_joining", false}};
    m_client->send(handle, {{"janus", "message"}, {"body", create}}, [this](const QJsonObject& answer) {
        const QJsonObject data = ZQJanusMessages::pluginData(answer);
        // A room made by another user in the meantime is as good.
        if (data.value("videoroom").toString() != QLatin1String("created") &&
            data.value("error_code").toInt() != kRoomExists) {
            fail(QStringLiteral("the room could not be made: %1").arg(ZQJanusMessages::reasonOf(answer)));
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
                       const QJsonObject data = ZQJanusMessages::pluginData(answer);
                       if (data.value("videoroom").toString() == QLatin1String("joined")) {
                           inRoom(data);
                           return;
                       }
                       const bool taken = data.value("error_code").toInt() == kIdExists;
                       // A refusal is final on the first join, or when the id is taken, even after
                       // a cut; other refusals on a return go to lost() and are tried again after
                       // 2 s.
                       if (!m_confirmed || taken) {
                           qCWarning(lcJanus).noquote() << "room" << m_room << "did not take user" << m_uid
                                                        << ":" << ZQJanusMessages::reasonOf(answer);
                           // The state is reset before the member hears of it, so that a join()
                           // made from within joinFailed() is not rejected as a second one.
                           closeAll();
                           m_active = false;
                           m_member->joinFailed(ZQRtc::JoinTimedOut);
                       } else {
                           lost(QStringLiteral("the room refused the user again: %1")
                                    .arg(ZQJanusMessages::reasonOf(answer)));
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
    // With 5 and 7 known and 7 and 9 listed, 5 is reported as dropped before updatePublishers()
    // gets the list. The keys are copied, so m_peers may change during the loop.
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
    m_statsTimer.start(kStatsMs, true, [this] { measure(); });
}

// Builds a new sending peer from the current encodings, on each entry into the room and after a
// change in the number of pictures. The signals are connected before makeOffer(), so that no
// candidate or offer is missed.
void ZQJanusTransport::publish() {
    m_refused = false;
    QString why;
    m_publisher =
        ZQWebRtcPeer::publisher(m_high, m_dualStream ? std::optional(m_low) : std::nullopt, m_timers, &why);
    if (!m_publisher) {
        fail(why);
        return;
    }
    // Held by value, since closeAll() sets the member to 0; the slots check m_client because it is
    // cleared there too.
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
                        << "the server refused what this user sends:" << ZQJanusMessages::reasonOf(answer);
                    m_member->failed(ZQRtc::GeneralFailure);
                    return;
                }
                const QString sdp = jsep.value("sdp").toString();
                // A partly refused offer is reported, yet the answer still goes to the peer below,
                // so the streams that were taken can run.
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

// Handles a cut as well as a failed attempt to connect. Before the room has taken the user once,
// it ends the join; afterwards it schedules a retry, and a failed retry comes back here until
// leave() or success.
void ZQJanusTransport::lost(const QString& why) {
    // Each retry of an outage fails the same way: said once.
    if (!m_outage.isValid())
        qCWarning(lcJanus).noquote() << "media server connection:" << why;
    // Read before closeAll() clears it. It is false when a retry fails to reach the room, so a cut
    // followed by three such retries gives one linkChanged(false), not four.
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
    m_retry.start(kRetryMs, false, [this] { connectToServer(); });
}

void ZQJanusTransport::fail(const QString& why) {
    lost(why);
}

// Leaves the connection alone. With m_peers empty, inRoom() finds nobody to report as gone after a
// return.
void ZQJanusTransport::drop() {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onThreadOf(this));
    // The engine has forgotten the others: whoever the room lists on the
    // return is new to it.
    m_peers.clear();
    m_stalled.clear();
    m_subscriptions.clear();
    m_stats.peers.clear();
}

// Outside the room the state is just stored, and joinRoom() sends it with the join. An unchanged
// state causes no request.
void ZQJanusTransport::setState(PeerState state) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onThreadOf(this));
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
    ZQ_ASSERT_THREAD(ZQThreadCheck::onThreadOf(this));
    // Compared before m_dualStream is overwritten. Without a publisher the new values simply wait
    // for the next publish().
    const bool republish = dualStream != m_dualStream;
    m_high = high;
    m_low = low;
    m_dualStream = dualStream;
    if (!m_publisher)
        return;
    if (republish) {
        // Another number of pictures: published anew.
        m_publisher.reset();
        // publish() waits for the answer to unpublish. A further change in the meantime finds no
        // publisher and is just stored, so the new offer uses the latest values. m_client is set
        // here, as closeAll() clears it together with m_publisher.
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

// Low is wanted just in dual-stream mode, and nothing while there is no publisher, as during an
// outage.
bool ZQJanusTransport::wantsVideo(ZQRtc::StreamType stream) const {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onThreadOf(this));
    return m_publisher && (stream == ZQRtc::StreamType::High || m_dualStream);
}

// Frames that come while nothing is published are dropped with the result 0.
int ZQJanusTransport::publishVideo(const ZQRtcVideoFrame& frame, ZQRtc::StreamType stream) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onThreadOf(this));
    return m_publisher ? m_publisher->pushVideo(frame, stream) : 0;
}

void ZQJanusTransport::publishAudio(const ZQRtc::AudioFrame& frame) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onThreadOf(this));
    if (m_publisher)
        m_publisher->pushAudio(frame.samples);
}

// Hands out the figures last stored and measures nothing itself; the timer started in inRoom()
// runs measure() every 2 s.
ZQRtcTransport::Stats ZQJanusTransport::stats() {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onThreadOf(this));
    return m_stats;
}

// The transport made here runs on the system timers, the constructor's default.
std::unique_ptr<ZQRtcTransport>
ZQJanusTransportFactory::make(const QString& server, const QString& token,
                              std::shared_ptr<ZQRtcTransport::Member> member) {
    return std::make_unique<ZQJanusTransport>(QUrl(server), token, std::move(member));
}
