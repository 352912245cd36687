#pragma once

#include "ZQRMediaPlayer.h"
#include "ZQRPlayerDelegate.h"
#include "ZQRPlayerProtocol.h"
#include "platform/rtc/ZQRtcVideoWidget.h"

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <functional>
#include <memory>

class QWidget;

// Plays one recorded stream of a lesson (a participant's video, or sound
// only) and reports four states, the stream's length and a whole-second time
// to its node. It keeps its own current time, filtered after a seek so that a
// report from before the seek cannot move it back. Only the player that adds
// the time trace (the teacher's) reports time on its own, once a second: it
// is the clock the others are held to.
//
// Main thread only.
class ZQRPlayer : public QObject, public ZQRPlayerProtocol {
    Q_OBJECT
public:
    enum State : uint {
        None = 0,
        Playable = 1,
        Buffering = 2,
        Failed = 3,
        Finished = 4,
    };
    // How a new time is taken.
    enum Mode : uint {
        Normal = 0,
        AfterForwardSeek = 1,  // an earlier time is dropped
        AfterBackwardSeek = 2, // a later time is dropped
        Seeking = 3,           // every time is dropped
    };

    using MediaPlayerMaker = std::function<std::unique_ptr<ZQRMediaPlayer>()>;

    // The media module's players; none when the module cannot be opened.
    static MediaPlayerMaker moduleMediaPlayers();

    // `text` is the stream's address, or a file path when `isLocal`. Without
    // text the player fails at once; a text that is no address leaves it
    // without a stream. With `isNeedRender` its pictures fill `view`, cropped.
    ZQRPlayer(const QString& text, QWidget* view, bool isNeedRender, bool isLocal = false,
              MediaPlayerMaker maker = moduleMediaPlayers(), QObject* parent = nullptr);
    ~ZQRPlayer() override;

    // Reports the current state to the new delegate. A delegate that is a
    // QObject is held weakly; any other must outlive the player.
    void setDelegate(ZQRPlayerDelegate* delegate);
    ZQRPlayerDelegate* delegate() const;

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
    void refreshRenderView(const QRectF& rect) override;

    // The state as the stream stands now, when playing; the stored one otherwise.
    uint currentState() const;

    uint playerState() const { return m_playerState; }
    uint playerMode() const { return m_playerMode; }
    bool playInProgress() const { return m_playInProgress; }
    QUrl url() const { return m_url; }
    ZQRMediaPlayer* mediaPlayer() const { return m_player.get(); }
    // Where the pictures are painted; none for sound only.
    ZQRtcVideoWidget* playerLayer() const { return m_playerLayer; }
    // The time in the stream of the last picture painted, -1 before the first.
    qint64 lastFrameTimeMsec() const { return m_lastFrameTimeMsec; }

private:
    void ready(bool isNeedRender);
    void makePlayer(bool isNeedRender);
    void setPlayerItem(const QUrl& url);
    void removeObserver();
    void addObserver();
    void setPlayerState(uint state);
    void setCurrentTimeMsec(qint64 msec);
    void playerModeByTime(qint64 targetMsec);
    void playerConsumeTime(qint64 msec);
    void mediaStatusChanged(ZQRMediaPlayer::Status status);
    void itemReadyIfKnown(bool lengthUnknown = false);
    void itemFailed(const QString& reason);
    void videoPlayDidEnd();
    qint64 itemDurationSeconds() const;
    bool hasItem() const;
    void showLog(const QString& line) const;

    uint m_playerState = None;
    ZQRPlayerDelegate* m_delegate = nullptr;
    QPointer<QObject> m_delegateObject;
    bool m_delegateIsObject = false;
    qint64 m_currentTimeMsec = 0;
    bool m_playInProgress = false;
    QUrl m_url;
    MediaPlayerMaker m_maker;
    std::unique_ptr<ZQRMediaPlayer> m_player;
    QPointer<ZQRtcVideoWidget> m_playerLayer;
    QPointer<QWidget> m_displayView;
    uint m_playerMode = Normal;
    bool m_isNeedRender = false;
    // The teacher's player reports time on its own.
    bool m_timeTraced = false;
    // The last whole second the time trace used.
    qint64 m_lastTracedSecond = -1;
    // What is known of the current item.
    bool m_itemObserved = false;
    bool m_itemReady = false;
    bool m_itemFailed = false;
    bool m_loadedWithoutLength = false;
    qint64 m_lastFrameTimeMsec = -1;
};
