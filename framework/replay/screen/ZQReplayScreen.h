#pragma once

#include "replay/ZQReplayViewController.h"
#include "replay/controls/ZQRPlayerControlProtocols.h"
#include "replay/nodes/ZQRPlayerMode.h"
#include "web/bridge/ZQWebNavigationDelegate.h"

#include <QHash>
#include <QPointer>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <memory>

class QWebEngineProfile;
class QWebEngineView;
class ZQAlertProtocol;
class ZQJSEventCenter;
class ZQReplayView;
class ZQRoleSource;
class ZQSettings;
class ZQTimerSource;
class ZQUserManager;
class ZQWebPage;
class ZQWebViewJavascriptBridge;

class ZQRJSEnterRoomEvent;
class ZQJSCameraEvent;
class ZQJSMicrophoneEvent;
class ZQJSMoveCameraEvent;
class ZQOnlineUserEvent;
class ZQJSResetCameraEvent;
class ZQChangeTeacherEvent;
class ZQMJSClassRoomToClientEvent;
class ZQJSPlayContinuousEvent;
class ZQJSSendCardEvent;
class ZQJSInitCardEvent;
class ZQJSRenderVideoEvent;

// What the replay screen is made with. All must outlive it.
struct ZQReplayScreenServices {
    const ZQUserManager& user;
    const ZQRoleSource& role;
    const ZQSettings& settings;
    const ZQAlertProtocol& alerts;
    ZQTimerSource& timers;
    // The program's browser profile; none: Qt's default one.
    QWebEngineProfile* profile = nullptr;
    // Scales the tiles' texts (the classroom's screen ratio).
    qreal screenRadio = 1;
    // A device that shows classmates only as stand-ins and plays their sound.
    bool isRillDevice = false;
    bool isLowDevice = false;
    // The players' media; the media module's by default.
    ZQRPlayer::MediaPlayerMaker mediaPlayers = ZQRPlayer::moduleMediaPlayers();
};

// A recorded lesson: the replay page in a browser drives the timeline; over
// it each recorded participant plays in a tile, held to the teacher's
// recording, which is the clock. The page and the screen talk through page
// events; a control bar plays, pauses and seeks.
class ZQReplayScreen : public QWidget,
                       public ZQReplayViewController,
                       public ZQRPlayerControlDelegate,
                       public ZQRPlayerTraceDelegate,
                       public ZQWebNavigationDelegate {
    Q_OBJECT

public:
    // Playback states of the screen.
    enum PlayersState : uint {
        PageNotLoaded = 0,
        Ready = 1,
        Playing = 2,
        Waiting = 3,
        Paused = 4,
        MasterFailed = 5,
        Finished = 7,
    };
    static constexpr int DefaultWidth = 1920;
    static constexpr int DefaultHeight = 1080;

    ZQReplayScreen(const QUrl& rootUrl, ZQReplayScreenServices services, QWidget* parent = nullptr);
    ~ZQReplayScreen() override;

    // ZQReplayViewController
    QWidget* widget() override { return this; }
    void setDismissBlock(std::function<void()> block) override { m_dismissBlock = std::move(block); }

    // Makes the browser, registers the page events, then loads the page.
    void viewDidLoad();
    // Registers the page events on `center` (the browser's by default).
    void registerJSEvents(const std::shared_ptr<ZQJSEventCenter>& center);

    uint playersState() const { return m_playersState; }
    void setPlayersState(uint state);
    bool isPlaying() const { return m_isPlaying; }
    bool progressBlock() const { return m_progressBlock; }
    bool palyerContinuous() const { return m_palyerContinuous; }
    ZQReplayView* replayView();
    QWebEngineView* pptWebView() const { return m_pptWebView; }
    ZQRPlayerMode* nodeFor(quint64 uid) const;
    ZQRPlayerMode* modeOfTeacher() const { return m_modeOfTeacher; }
    QList<ZQRPlayerMode*> onStageNodes() const;

    void sendPlayEventAt(qint64 msec);
    void sendPauseEventAt(qint64 msec);
    void sendJumpEventAt(qint64 msec, qint64 durationMsec);
    void playerContinuousAt(qint64 seconds);
    void configureUsers(const QList<ZQRJSBridgeUser>& users, quint64 owner);
    void dismissVC();

    // Page events.
    void handleEnterRoom(const ZQRJSEnterRoomEvent& event);
    void handleCamera(const ZQJSCameraEvent& event);
    void handleMicrophone(const ZQJSMicrophoneEvent& event);
    void handleMoveCamera(const ZQJSMoveCameraEvent& event);
    void handleOnlineUsers(const ZQOnlineUserEvent& event);
    void handleResetCamera(const ZQJSResetCameraEvent& event);
    void handleChangeTeacher(const ZQChangeTeacherEvent& event);
    void handleClassroomToClient(const ZQMJSClassRoomToClientEvent& event);
    void handlePlayContinuous(const ZQJSPlayContinuousEvent& event);
    void handleSendCard(const ZQJSSendCardEvent& event);
    void handleInitCard(const ZQJSInitCardEvent& event);
    void handleRenderVideo(const ZQJSRenderVideoEvent& event);
    // The page events this screen answers, in the order they are registered.
    static QStringList eventClassNames();

    // ZQRPlayerControlDelegate
    uint btnActionClick() override;
    void seekTo(double fraction) override;
    void progressShouldBlock() override;
    void progressShouldRelease() override;

    // ZQRPlayerTraceDelegate
    void playerConsume(qint64 seconds, qint64 totalSeconds, quint64 uid, qint64 msec, bool isMaster) override;
    void playerStateChanged(uint state, quint64 uid, bool isMaster) override;
    void playerDurationArrival(qint64 seconds, quint64 uid, bool isMaster) override;

    // ZQWebNavigationDelegate
    void didStartProvisionalNavigation(ZQWebPage* page) override;
    void didFailNavigation(ZQWebPage* page, const QString& error) override;

    void playAt(qint64 seconds);
    void playAll();
    void pasueAll();
    void pasueAllForSeeking();
    void pasueAllForWaiting();
    void playAllAfterWaiting();
    void playAllAfterSeeking();
    void delpayPlayAll();
    void seekAllTo(double fraction);
    void seekAllToTime(qint64 seconds);
    void backToReplay();
    void masterPlayerInFailure();
    void masterPlayerReload();
    void enterBackground();
    void becomeActive();
    static QString timeStringBy(qint64 seconds);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void makeWebView();
    void playersReadyWith(const ZQRJSBridgeUser& user, quint64 owner);
    void clean();
    void changePlayerState();
    bool allPlayable(const QList<ZQRPlayerMode*>& nodes) const;
    static QList<ZQRPlayerMode*> inState(const QList<ZQRPlayerMode*>& nodes, uint state);
    static QList<ZQRPlayerMode*> playable(const QList<ZQRPlayerMode*>& nodes);
    QList<ZQRPlayerMode*> distinctNodes() const;
    qint64 teacherMsec() const;
    qint64 teacherDurationMsec() const;
    void sendEvent(const std::shared_ptr<class ZQJSBridgeEvent>& event);
    // The node of a user id the page sends as a number or its decimal text.
    ZQRPlayerMode* nodeForValue(const QJsonValue& uid) const;
    bool acceptsPage(const QUrl& url) const;

    ZQReplayScreenServices m_services;
    QUrl m_rootUrl;
    uint m_playersState = PageNotLoaded;
    bool m_progressBlock = false;
    bool m_palyerContinuous = true;
    bool m_isPlaying = false;
    bool m_isInactive = false;
    std::shared_ptr<ZQJSEventCenter> m_jsCenter;
    QPointer<ZQWebViewJavascriptBridge> m_jsBridge;
    QPointer<QWebEngineView> m_pptWebView;
    ZQReplayView* m_replayView = nullptr;
    // Nodes by the decimal text of their user id; a node may stand under two.
    QHash<QString, std::shared_ptr<ZQRPlayerMode>> m_liveNodes;
    std::shared_ptr<ZQRPlayerMode> m_teacherNode;
    ZQRPlayerMode* m_modeOfTeacher = nullptr;
    std::function<void()> m_dismissBlock;
    bool m_loaded = false;
};
