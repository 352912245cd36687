#pragma once

#include "ZQRtcLocalTypes.h"
#include "ZQRtcTransport.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QString>
#include <memory>
#include <optional>

// The meeting place of the local media engines of one process (the program
// makes one and hands it to every engine): a channel is a set of engines by
// user id, and whatever one member publishes (its joining
// and leaving, its mute states, its pictures and its sound) reaches the
// others through the hub. Tests also cut and restore a member's connection
// here, as a network would.
//
// Thread-safe. The hub calls members from the publishing engine's thread
// while holding no lock of its own, so members must only queue what they are
// told.
class ZQRtcLocalHub {
public:
    using PeerState = ZQRtcTransport::PeerState;
    using Member = ZQRtcTransport::Member;

    // Milliseconds on one monotonic clock shared by every engine of the process.
    static qint64 nowMs();

    // Adds the member and tells it of those already there, and them of it.
    // False, with nothing changed, when the channel already holds the user.
    bool join(const QString& channel, quint64 uid, const std::shared_ptr<Member>& member, PeerState state);
    void leave(const QString& channel, quint64 uid);
    void setState(const QString& channel, quint64 uid, PeerState state);
    // The member's engine gave up on its cut connection: the others see it
    // leave, dropped. It comes back when its connection is restored.
    void drop(const QString& channel, quint64 uid);

    void publishVideo(const QString& channel, quint64 uid, const ZQRtc::VideoPacket& packet);
    void publishAudio(const QString& channel, quint64 uid, const ZQRtc::AudioFrame& frame);
    // What the receiver takes of the sender: its audio or not, and which
    // video stream if any. Until told, a receiver takes the audio and the
    // high stream.
    void receive(const QString& channel, quint64 receiver, quint64 sender, bool audio,
                 std::optional<ZQRtc::StreamType> video);
    bool wantsStream(const QString& channel, quint64 sender, ZQRtc::StreamType stream) const;

    // The users that the others of the channel see now.
    QList<quint64> members(const QString& channel) const;
    // Cuts (false) or restores (true) one member's connection; false when the
    // channel has no such member.
    bool setLinkUp(const QString& channel, quint64 uid, bool up);

private:
    struct Subscription {
        bool audio = true;
        std::optional<ZQRtc::StreamType> video = ZQRtc::StreamType::High;
    };
    struct Entry {
        std::weak_ptr<Member> member;
        PeerState state;
        bool linkUp = true;
        bool dropped = false;
        QHash<quint64, Subscription> subscriptions; // by sender
        bool visible() const { return !dropped; }
        bool reachable() const { return linkUp && !dropped; }
    };
    using Channel = QHash<quint64, Entry>;

    // The members other than the user that a delivery reaches.
    QList<std::shared_ptr<Member>> othersOf(const Channel& channel, quint64 uid, bool reachableOnly) const;

    mutable QMutex m_mutex;
    QHash<QString, Channel> m_channels;
};
