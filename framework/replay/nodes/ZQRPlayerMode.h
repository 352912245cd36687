#pragma once

#include "classroom-window/tiles/ZQMWeak.h"
#include "replay/assembly/ZQRViewCenter.h"
#include "replay/player/ZQRPlayer.h"
#include "web/events/replay/ZQRJSBridgeUser.h"

#include <QObject>
#include <QPointer>
#include <memory>

// What the replay screen hears from its participants' nodes: each player's
// reports, tagged with the participant and whether it is the teacher's.
class ZQRPlayerTraceDelegate {
public:
    virtual ~ZQRPlayerTraceDelegate() = default;
    virtual void playerConsume(qint64 seconds, qint64 totalSeconds, quint64 uid, qint64 msec,
                               bool isMaster) = 0;
    virtual void playerStateChanged(uint state, quint64 uid, bool isMaster) = 0;
    virtual void playerDurationArrival(qint64 seconds, quint64 uid, bool isMaster) = 0;
};

// One recorded participant of a replayed lesson: its page record, its player
// and its tile. The teacher's node (the master) and the watcher's own are
// always on stage and kept in step; a classmate's follows the page's display
// signals.
class ZQRPlayerMode : public QObject, public ZQRPlayerProtocol, public ZQRPlayerDelegate {
    Q_OBJECT

public:
    // Bits of the state overlay's mask and of the container's status mask.
    enum StateBit : uint { MicrophoneMuted = 0x01, CameraMuted = 0x04, MouseMuted = 0x08 };
    enum StatusBit : uint { Offline = 0x02, CameraOff = 0x04 };
    // A student's tile may lag the teacher's by this much before it is moved.
    static constexpr qint64 SyncToleranceMsec = 2000;

    ZQRPlayerMode(const ZQRJSBridgeUser& user, quint64 owner, ZQRViewCenter::Services services,
                  ZQRPlayer::MediaPlayerMaker maker = ZQRPlayer::moduleMediaPlayers(),
                  QObject* parent = nullptr);
    ~ZQRPlayerMode() override;

    void layoutViewWith(const QRectF& frame, QWidget* view);
    QWidget* renderView();
    // Makes the player of `stream` drawing into `view`; nothing without a view.
    void configurePlayer(const QString& stream, ZQMWeak<ZQRPlayerTraceDelegate> delegate, QWidget* view,
                         bool isNeedRender);

    // ZQRPlayerProtocol, passed to the player.
    void play() override;
    void pause() override;
    void pauseForSeeking() override;
    void playAfterSeeking() override;
    void pauseForWaiting() override;
    void playAfterWaiting() override;
    void stop() override;
    void seekTo(double fraction) override;
    void seekToTime(qint64 seconds) override;
    void sychronizeToTime(qint64 seconds) override;
    qint64 currentTime() const override;
    qint64 currentTimeMSecond() const override;
    qint64 currentItemTimeMSecond() override;
    qint64 duration() const override;
    void addTimeTrace() override;
    void playerReload() override;
    // Corrects this node against the master's time.
    void synchronouseIfNeedAt(qint64 msec) override;
    void refreshRenderView(const QRectF& rect) override;

    // ZQRPlayerDelegate
    void playerConsume(qint64 seconds, qint64 totalSeconds, qint64 msec) override;
    void playerStateChanged(uint state) override;
    void playerDurationArrival(qint64 seconds) override;

    // Signals of the page.
    void updateOnlineStatus(bool online);
    void reset();
    void moveViewTo(const QRectF& frame);
    void cameraStateChanged(bool muted);
    void mouseStateChanged(bool muted);
    void micophoneStateChanged(bool muted);
    void refreshStar();
    void updateUser(const QString& name);
    void starArrival(qint64 count);
    void playerInFailure();
    void startInitialTotalPoint(qint64 count);
    void flipCardBy(qint64 cardType, qint64 totalPoint);
    QRectF originalFrame() const;
    void playerReadyForDisplay();
    void playerDidDisplay();
    void playerDidDisappear();

    bool isMaster() const;
    bool isOtherStudents() const;
    const ZQRJSBridgeUser& user() const { return m_user; }
    ZQRPlayer* player() const { return m_player.get(); }
    uint playerState() const { return m_playerState; }
    uint status() const { return m_status; }
    uint state() const { return m_state; }
    qint64 starCount() const { return m_starCount; }
    bool isSynchronous() const { return m_isSynchronous; }
    bool isNormalized() const { return m_isNormalized; }
    ZQRViewCenter* uiCenter();

    // The pen picture of a seat index and the card animation of a card type
    // (none for a type without one).
    static QString penImageName(qint64 index);
    static QUrl cardUrl(qint64 cardType);

private:
    void setStarCount(qint64 count);
    void setNormalized(bool normalized);
    static uint bitsAfter(uint bits, uint bit, bool revert);

    qint64 m_starCount = 0;
    bool m_isSynchronous = false;
    bool m_isNormalized = false;
    std::unique_ptr<ZQRViewCenter> m_uiCenter;
    ZQRJSBridgeUser m_user;
    quint64 m_ownerId;
    ZQRViewCenter::Services m_services;
    ZQRPlayer::MediaPlayerMaker m_maker;
    std::unique_ptr<ZQRPlayer> m_player;
    ZQMWeak<ZQRPlayerTraceDelegate> m_delegate;
    uint m_playerState = 0;
    uint m_status = Offline;
    uint m_state = MouseMuted;
};
