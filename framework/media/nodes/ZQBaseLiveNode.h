#pragma once

#include "ZQLiveNodeServices.h"

#include <QHashFunctions>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <memory>

class ZQBaseLiveKit;
class ZQJSBridgeDeviceStatus;
class ZQJSBridgeOnlineUser;
class ZQJSBridgeUser;
class ZQJSBridgeUserStatus;
class ZQJSEquipmentLimitEvent;
class ZQVideoView;

// One participant of the web classroom: the user's id and role bound to the
// user's render view and to the room's media session, which every node of the
// room and the room's owner share. The owner hands each node the page's
// status updates and the engine's reports about its user; the node turns them
// into media calls and into its view's visibility. Nodes tell the page
// nothing.
//
// This base keeps the identity, places the view and declares every
// operation; its state operations do nothing. The node owns its view: the
// view leaves its parent (and is deleted) when the node leaves the room or
// is destroyed. Main thread only.
class ZQBaseLiveNode : public QObject {
    Q_OBJECT
public:
    enum Role : quint64 { Teacher = 1, Fireman = 3 };
    // Corner radius of the teacher's view and of everyone else's.
    static constexpr qreal TeacherCornerRadius = 10;
    static constexpr qreal CornerRadius = 4;

    // Takes the user's id, role and name; the view is placed at the user's
    // starting frame (ox, oy, owidth, oheight), which the node keeps as its
    // origin frame.
    ZQBaseLiveNode(ZQLiveNodeServices services, std::shared_ptr<ZQBaseLiveKit> liveKit,
                   ZQVideoView* videoView, const ZQJSBridgeUser& user, QObject* parent = nullptr);
    ~ZQBaseLiveNode() override;

    quint64 uid() const { return m_uid; }
    quint64 role() const { return m_role; }
    QString userName() const { return m_userName; }
    void setUserName(const QString& name) { m_userName = name; }
    const std::shared_ptr<ZQBaseLiveKit>& liveKit() const { return m_liveKit; }
    ZQVideoView* videoView() const { return m_videoView; }
    QRectF originFrame() const { return m_originFrame; }

    // The same node, or a node of this node's class (or a subclass of it) for
    // the same user.
    bool isEqual(const QObject* other) const;
    friend size_t qHash(const ZQBaseLiveNode& node, size_t seed = 0) { return qHash(node.uid(), seed); }

    bool isMyself() const;
    bool isFireman() const { return m_role == Fireman; }
    bool isTeacher() const { return m_role == Teacher; }
    // Whether the engine reported the user in the channel; a node without a
    // channel never is.
    virtual bool isJoined() const { return false; }

    virtual void enterLiveRoom() {}
    virtual void updateUserStatus(const ZQJSBridgeUserStatus& status) { Q_UNUSED(status) }
    virtual void updateOnlineStatus(const ZQJSBridgeOnlineUser& user) { Q_UNUSED(user) }
    virtual void updateLimitStatus(const ZQJSEquipmentLimitEvent& event) { Q_UNUSED(event) }
    virtual void updateCameraStatus(const ZQJSBridgeDeviceStatus& status) { Q_UNUSED(status) }
    virtual void updateMicrophoneStatus(const ZQJSBridgeDeviceStatus& status) { Q_UNUSED(status) }
    virtual void leaveLiveRoom() {}
    // Frames the view refuses (see ZQVideoView::setFrame) leave it where it is.
    void setVideoFrame(const QRectF& frame);
    void resetVideoFrame();
    virtual void muteAudio(bool mute) { Q_UNUSED(mute) }
    virtual void onJoined() {}
    virtual void onOffline() {}
    virtual void onVideoMuted(bool muted) { Q_UNUSED(muted) }
    virtual void onBecomeActive() {}
    virtual void onResignActive() {}
    virtual void refreshVideoViewMoveStatus(bool moved) { Q_UNUSED(moved) }

protected:
    // A node without user, view or media session.
    explicit ZQBaseLiveNode(ZQLiveNodeServices services, QObject* parent = nullptr);

    // Hides the view and takes it out of its parent for good.
    void removeVideoView();

    const ZQLiveNodeServices m_services;

private:
    quint64 m_uid = 0;
    quint64 m_role = 0;
    QString m_userName;
    std::shared_ptr<ZQBaseLiveKit> m_liveKit;
    QPointer<ZQVideoView> m_videoView;
    QRectF m_originFrame;
};
