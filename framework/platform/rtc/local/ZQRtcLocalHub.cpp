/*
 * Keeps one table of channels under a mutex and turns each change or publication into calls on the
 * other members. The operations that notify work in two steps: under the lock they check and
 * change the entry and collect strong pointers to those concerned, and once the lock is released
 * they call them. Two flags of an entry steer this: a cut link stops media both ways while the
 * others still see the user, and a drop also hides the user until the link is restored.
 */
#include "ZQRtcLocalHub.h"

#include <QElapsedTimer>
#include <algorithm>

qint64 ZQRtcLocalHub::nowMs() {
    // Started once, by whichever caller comes first; C++ makes this initialisation thread-safe.
    // Readings count from that moment, so only their differences mean anything.
    static const QElapsedTimer clock = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    return clock.elapsed();
}

QList<std::shared_ptr<ZQRtcLocalHub::Member>> ZQRtcLocalHub::othersOf(const Channel& channel, quint64 uid,
                                                                      bool reachableOnly) const {
    QList<std::shared_ptr<Member>> others;
    for (auto it = channel.cbegin(); it != channel.cend(); ++it) {
        // A member whose link is cut but who was not dropped is visible yet not reachable. The
        // callers pass false for reachableOnly, so such a member still hears of joins, leaves and
        // state changes.
        if (it.key() == uid || !it->visible() || (reachableOnly && !it->reachable()))
            continue;
        // Entries hold weak pointers, so the hub keeps no engine alive. An expired member is
        // skipped here, but its entry holds the user id until leave() is called.
        if (auto member = it->member.lock())
            others.append(member);
    }
    return others;
}

bool ZQRtcLocalHub::join(const QString& channel, quint64 uid, const std::shared_ptr<Member>& member,
                         PeerState state) {
    QList<std::pair<quint64, PeerState>> present;
    QList<std::shared_ptr<Member>> others;
    {
        QMutexLocker locker(&m_mutex);
        // Creates the channel for its first user. A refusal below cannot leave an empty channel
        // behind, as it needs an entry that was there before.
        Channel& members = m_channels[channel];
        if (members.contains(uid))
            return false;
        // Both lists are taken under the same lock as the insertion, so of two users joining at
        // once the later one finds the earlier.
        for (auto it = members.cbegin(); it != members.cend(); ++it) {
            if (it->visible())
                present.append({it.key(), it->state});
        }
        others = othersOf(members, uid, false);
        Entry entry;
        entry.member = member;
        entry.state = state;
        members.insert(uid, entry);
    }
    // Called without the lock: QMutex is not recursive by default, so a member that came back into
    // the hub from here would otherwise block itself.
    for (const auto& [peer, peerState] : present)
        member->peerJoined(peer, peerState);
    for (const auto& other : others)
        other->peerJoined(uid, state);
    return true;
}

void ZQRtcLocalHub::leave(const QString& channel, quint64 uid) {
    QList<std::shared_ptr<Member>> others;
    {
        QMutexLocker locker(&m_mutex);
        auto found = m_channels.find(channel);
        if (found == m_channels.end() || !found->contains(uid))
            return;
        // Read before the entry goes. A dropped user was already reported as gone by drop(), so
        // its leaving is not told a second time.
        const bool wasVisible = found->value(uid).visible();
        found->remove(uid);
        // The choices made about the leaver go too, so whoever takes this id next starts with the
        // default subscription.
        for (Entry& entry : *found)
            entry.subscriptions.remove(uid);
        if (wasVisible)
            others = othersOf(*found, uid, false);
        // Comes last, because erasing invalidates the iterator that othersOf() still needed.
        if (found->isEmpty())
            m_channels.erase(found);
    }
    for (const auto& other : others)
        other->peerLeft(uid, ZQRtc::OfflineReason::Quit);
}

void ZQRtcLocalHub::setState(const QString& channel, quint64 uid, PeerState state) {
    QList<std::shared_ptr<Member>> others;
    {
        QMutexLocker locker(&m_mutex);
        auto found = m_channels.find(channel);
        if (found == m_channels.end() || !found->contains(uid))
            return;
        Entry& entry = (*found)[uid];
        if (entry.state == state)
            return;
        // Stored even while the user is dropped and nobody is told; setLinkUp() announces this
        // state when the user returns.
        entry.state = state;
        if (entry.visible())
            others = othersOf(*found, uid, false);
    }
    for (const auto& other : others)
        other->peerStateChanged(uid, state);
}

void ZQRtcLocalHub::drop(const QString& channel, quint64 uid) {
    QList<std::shared_ptr<Member>> others;
    {
        QMutexLocker locker(&m_mutex);
        auto found = m_channels.find(channel);
        // A repeated drop ends here, so the others hear of it once. The contains() test comes
        // first because operator[] would insert an entry.
        if (found == m_channels.end() || !found->contains(uid) || (*found)[uid].dropped)
            return;
        (*found)[uid].dropped = true;
        others = othersOf(*found, uid, false);
    }
    for (const auto& other : others)
        other->peerLeft(uid, ZQRtc::OfflineReason::Dropped);
}

void ZQRtcLocalHub::publishVideo(const QString& channel, quint64 uid, const ZQRtc::VideoPacket& packet) {
    QList<std::shared_ptr<Member>> receivers;
    {
        QMutexLocker locker(&m_mutex);
        auto found = m_channels.constFind(channel);
        // A sender with a cut link or after a drop publishes nothing, and the packet is discarded,
        // not kept for later.
        if (found == m_channels.cend() || !found->contains(uid) || !found->value(uid).reachable())
            return;
        for (auto it = found->cbegin(); it != found->cend(); ++it) {
            // Without a subscription for this sender, value() yields the default, which takes the
            // high stream. An empty choice equals no stream, so that receiver is passed over for
            // both.
            if (it.key() == uid || !it->reachable() || it->subscriptions.value(uid).video != packet.stream)
                continue;
            if (auto member = it->member.lock())
                receivers.append(member);
        }
    }
    for (const auto& receiver : receivers)
        receiver->videoArrived(uid, packet);
}

void ZQRtcLocalHub::publishAudio(const QString& channel, quint64 uid, const ZQRtc::AudioFrame& frame) {
    QList<std::shared_ptr<Member>> receivers;
    {
        QMutexLocker locker(&m_mutex);
        auto found = m_channels.constFind(channel);
        if (found == m_channels.cend() || !found->contains(uid) || !found->value(uid).reachable())
            return;
        for (auto it = found->cbegin(); it != found->cend(); ++it) {
            // The same default applies to sound: a receiver that never called receive() for this
            // sender gets it.
            if (it.key() == uid || !it->reachable() || !it->subscriptions.value(uid).audio)
                continue;
            if (auto member = it->member.lock())
                receivers.append(member);
        }
    }
    for (const auto& receiver : receivers)
        receiver->audioArrived(uid, frame);
}

void ZQRtcLocalHub::receive(const QString& channel, quint64 receiver, quint64 sender, bool audio,
                            std::optional<ZQRtc::StreamType> video) {
    QMutexLocker locker(&m_mutex);
    auto found = m_channels.find(channel);
    // Only the receiver must be present; a choice about a sender who has yet to join is kept and
    // applies once it does. Each call replaces audio and video together.
    if (found != m_channels.end() && found->contains(receiver))
        (*found)[receiver].subscriptions.insert(sender, Subscription{audio, video});
}

bool ZQRtcLocalHub::wantsStream(const QString& channel, quint64 sender, ZQRtc::StreamType stream) const {
    QMutexLocker locker(&m_mutex);
    auto found = m_channels.constFind(channel);
    if (found == m_channels.cend())
        return false;
    for (auto it = found->cbegin(); it != found->cend(); ++it) {
        // One reachable receiver that never chose is enough to make the high stream wanted, while
        // the low stream needs an explicit choice.
        if (it.key() != sender && it->reachable() && it->subscriptions.value(sender).video == stream)
            return true;
    }
    return false;
}

QList<quint64> ZQRtcLocalHub::members(const QString& channel) const {
    QMutexLocker locker(&m_mutex);
    QList<quint64> uids;
    // value() gives an empty channel for an unknown name instead of creating one.
    const Channel members = m_channels.value(channel);
    for (auto it = members.cbegin(); it != members.cend(); ++it) {
        if (it->visible())
            uids.append(it.key());
    }
    // QHash iterates in no fixed order, so the ids are sorted to give a stable list.
    std::sort(uids.begin(), uids.end());
    return uids;
}

bool ZQRtcLocalHub::setLinkUp(const QString& channel, quint64 uid, bool up) {
    std::shared_ptr<Member> member;
    QList<std::pair<quint64, PeerState>> present;
    QList<std::shared_ptr<Member>> others;
    PeerState state;
    {
        QMutexLocker locker(&m_mutex);
        auto found = m_channels.find(channel);
        if (found == m_channels.end() || !found->contains(uid))
            return false;
        Entry& entry = (*found)[uid];
        member = entry.member.lock();
        // No change, so linkChanged() is not repeated; the result still says that the member
        // exists.
        if (entry.linkUp == up)
            return true;
        entry.linkUp = up;
        state = entry.state;
        // If the link returns before drop() was called, the others never saw the user go, so both
        // lists stay empty and only linkChanged() follows.
        if (up && entry.dropped) {
            // Back after the others saw it go: they see it join again, and
            // it sees who is there now.
            entry.dropped = false;
            others = othersOf(*found, uid, false);
            for (auto it = found->cbegin(); it != found->cend(); ++it) {
                if (it.key() != uid && it->visible())
                    present.append({it.key(), it->state});
            }
        }
    }
    for (const auto& other : others)
        other->peerJoined(uid, state);
    // The peers are reported before linkChanged(true), so the member knows who is there when it
    // learns that it is back.
    if (member) {
        for (const auto& [peer, peerState] : present)
            member->peerJoined(peer, peerState);
    }
    if (member)
        member->linkChanged(up);
    return true;
}
