#pragma once

#include "ZQNativeMathViewServices.h"
#include "classroom-window/ZQMathViewController.h"
#include "classroom-window/services/ZQClassRoomAlertDelegate.h"
#include "classroom-window/services/ZQMLiveViewDelegate.h"
#include "classroom/room/ZQRoomInfo.h"
#include "network/endpoints/business/ZQEpRoomController.h"
#include "network/reachability/ZQMNetworkOberverProtocol.h"
#include "panels/cards/ZQNSelectCardProtocol.h"
#include "panels/chat/ZQChatBoxDelegate.h"
#include "panels/command/ZQChineseCmdDelegate.h"
#include "panels/help/ZQMHelpProsModel.h"
#include "panels/help/ZQNHelperProtocol.h"
#include "panels/notices/ZQChatTipTapDelegate.h"
#include "panels/settings/ZQSettingDataSource.h"
#include "web/bridge/ZQWebNavigationDelegate.h"
#include "web/status/ZQMView.h"

#include <QPointer>
#include <memory>
#include <optional>

class QLabel;
class QWebEngineProfile;
class QWebEngineView;
class ZMKSettingViewModel;
class ZQChatBoxView;
class ZQClassroomLayout;
class ZQEPBusiness;
class ZQJSEventCenter;
class ZQLiveKitBusiness;
class ZQMButton;
class ZQMMediaTipsView;
class ZQMRecordTimerHelper;
class ZQMToastManager;
class ZQNCardContainerView;
class ZQNHelpView;
class ZQNSettingView;
class ZQNTopBar;
class ZQPPLoadingTool;
class ZQRoomBusiness;
class ZQRoomInfoBusiness;
class ZQRoomInsideMvpHelper;
class ZQWebPage;
class ZQWebViewJavascriptBridge;

// The native classroom window: the courseware page in its browser, with the
// login cookies and the page bridge, beside the column of video tiles, under
// the top bar. It makes the classroom's four businesses (room, live media,
// endpoint, room information) on the bridge's event centre, lays the window
// out once for the user's role and the room's seats, runs the class clock and
// the in-room probe, shows the panels and notices, and tells the page where
// the tiles go and what the teacher chose. Closing never closes it: the user
// leaves the class, at once or after a confirmation while the class runs.
//
// The view loads on first show (or by loadView): layout, businesses, page.
// Leaving drops the browser and three businesses a loop turn later, since it
// may be called from inside their own callbacks. Main thread only.
class ZQNativeMathViewController : public ZQMView,
                                   public ZQMathViewController,
                                   public ZQNHelperProtocol,
                                   public ZQMLiveViewDelegate,
                                   public ZQMSettingDelegate,
                                   public ZQClassRoomAlertDelegate,
                                   public ZQEpRoomController,
                                   public ZQMNetworkOberverProtocol,
                                   public ZQWebNavigationDelegate,
                                   public ZQNSelectCardProtocol,
                                   public ZQChineseCmdDelegate,
                                   public ZQChatBoxDelegate,
                                   public ZQChatTipTapDelegate {
    Q_OBJECT

public:
    static constexpr double TopBarHeight = 32;
    static constexpr qint64 MoveSpacingMs = 500;
    static constexpr int HelpStatusMs = 5000;
    static constexpr QSize ChatBoxSize{400, 500};
    static constexpr QSize MediaTipsSize{320, 60};
    // The window's colour behind everything.
    static QColor backgroundColor() { return QColor(38, 39, 65); }

    // Reads the page's query and registers the window with the classroom
    // context. The profile (the program's persistent one) must outlive it.
    ZQNativeMathViewController(const QString& rootUrl, ZQNativeMathViewServices services,
                               QWebEngineProfile* profile, ZQNativeMathViewTimes times,
                               ZQLocalServerPort localServerPort = {}, QWidget* parent = nullptr);
    ~ZQNativeMathViewController() override;

    // ---- ZQMathViewController
    QString rootUrl() const override { return m_rootUrl; }
    QString classroomId() const override { return m_classroomID; }
    void setZqContentSize(const QSize& size) override;
    void setDismissBlock(DismissBlock block) override { m_dismissBlock = std::move(block); }
    void setDownloadBlock(DownloadBlock block) override { m_downloadBlock = std::move(block); }
    bool isCloseAllowed() override;
    void userExit() override;
    void addHttpServerScript(bool add) override;
    QWidget* widget() override { return this; }

    // Loads the view once: layout, businesses, the page and the probe.
    void loadView();
    bool isViewLoaded() const { return m_viewLoaded; }
    // Reloads the courseware page.
    void reload() override;

    // ---- state
    QString classroomToken() const { return m_classroomToken; }
    quint64 sTotalCount() const { return m_sTotalCount; }
    bool isDisguise() const { return m_isDisguise; }
    QSize zqContentSize() const { return m_contentSize; }
    bool closeAllowed() const { return m_closeAllowed; }
    bool hasExited() const { return m_exited; }
    bool userLocalHttpServer() const { return m_userLocalHttpServer; }
    // Seconds from creation to the last finished page load.
    double loadingDuration() const { return m_loadingDuration; }
    // The page's URL with the board offsets, once the view has loaded.
    QString loadedUrl() const { return m_loadedUrl; }
    const ZQClassroomLayout* layoutImp() const { return m_layoutImp.get(); }
    const std::optional<ZQRoomInfo>& roomInfo() const { return m_roomInfo; }
    const QList<ZQMHelpProsModel>& problems() const { return m_problems; }
    bool isClassIn() const;
    void setViewParent(QWidget* view) { m_viewParent = view; }

    // ---- parts (none before the view loads; the browser and the
    // businesses none after leaving)
    QWebEngineView* pptWebView() const;
    ZQWebPage* pptPage() const;
    ZQWebViewJavascriptBridge* jsBridge() const;
    std::shared_ptr<ZQJSEventCenter> jsCenter() const { return m_jsCenter; }
    ZQRoomBusiness* roomBusiness() const { return m_roomBS.get(); }
    ZQLiveKitBusiness* liveBusiness() const { return m_liveBS.get(); }
    ZQEPBusiness* endpointBusiness() const { return m_epBS.get(); }
    ZQRoomInfoBusiness* roomInfoBusiness() const { return m_roomInfoBS.get(); }
    ZQMRecordTimerHelper* recordHelper() const { return m_recordHelper.get(); }
    ZQPPLoadingTool* loadingTool() const { return m_loadingTool.get(); }
    ZQNTopBar* topBar() const { return m_topBar; }
    QLabel* backImgView() const { return m_backImgView; }
    ZQNCardContainerView* cardContainerView() const { return m_cardContainerView; }
    ZQChatBoxView* chatBoxView() const;
    ZQMMediaTipsView* mediaTips() const;
    ZQNHelpView* helpView() const;
    ZQNSettingView* settingView() const;
    ZMKSettingViewModel* settingModel() const { return m_settingModel.get(); }
    ZQMToastManager& toastManager() const { return *m_toastManager; }
    ZQRoomInsideMvpHelper* mvpHelper() const;

    // ---- panels (the top bar's buttons)
    void showSetting(ZQMButton* sender);
    void showHelpAtSender(ZQMButton* sender);
    void showIM();
    void requestProblems();

    // ---- ZQMLiveViewDelegate
    QWidget* viewParent() const override { return m_viewParent; }
    QWidget* pptViewOfSuperView() const override;
    bool isClassBegan() const override;
    QRectF frameAtIndex(quint64 index) const override;
    QRectF frameOfActiveRegion() const override;
    bool isRectValide(const QRectF& rect) const override;
    std::optional<QRectF> getPPTWebViewFrame() const override;
    void contentViewAtIndex(quint64 index, const ZQRoomUser& user, const QRectF& rect) override;
    void videoViewTouchesBegan(QWidget* view, const QPointF& point, quint64 index, const ZQRoomUser& user,
                               bool isEmbed) override;
    void videoViewTouchesMove(QWidget* view, const QPointF& point, quint64 index,
                              const ZQRoomUser& user) override;
    void videoViewTouchesEnd(QWidget* view, const QPointF& point, quint64 index,
                             const ZQRoomUser& user) override;
    void videoViewDoubleClick(QWidget* view, const QPointF& point, quint64 index,
                              const ZQRoomUser& user) override;
    void sendJSEvent(const ZQJSBridgeEventPtr& event) override;
    void allStudentsOnStage(bool onStage) override;
    void doubleClickToRefreshLayout(const ZQMVideoModePtr& tile) override;
    void showAlertWithTips(const QString& message, const QStringList& buttons) override;
    void conferStarTo(const QRectF& target, std::function<void()> completion) override;
    void sendStarToStudentWithUserName(const QString& userName, quint64 uid) override;
    void recieveRemoteMessages(const QJsonValue& messages) override;
    void refreshRecieveStarCardId(qint64 cardId, qint64 totalCard) override;
    void startInitialCards(const QJsonArray& cards) override;
    std::optional<ZQMOfflineUserFrame> offlineUserFrame() const override { return m_offlineUserFrame; }

    // ---- ZQMAgoraDelegate
    void reportNetworkQuality(qint64 level) override;
    void reportNetDelay(quint64 delayMs, quint64 lostPercent) override;
    void reportCpuUsage(quint64 percent) override;
    void reportVideoQulity(bool limited, bool fluent) override;
    void showToast(const QString& text, qint64 level) override;

    // ---- ZQClassRoomAlertDelegate
    void showTips(const QString& text, qint64 type) override;
    void showToast(const QString& text, qint64 durationMs, const QString& message, const QStringList& buttons,
                   const TapBlock& tapBlock) override;
    void showHelp() override;
    void showConfirm(const QString& text, const QStringList& buttons, const TapBlock& tapBlock) override;
    void showMediaTips(bool show) override;

    // ---- ZQEpRoomController
    void showClassTypeAlert(std::function<void()> completion) override;

    // ---- ZQMSettingDelegate
    void videoLimit() override;
    void videFluent() override;
    void videoHighQuality() override;
    void changeSpeakerBy(const QString& deviceId) override;
    void changeMicophoneBy(const QString& deviceId) override;
    void changeCameraBy(const QString& deviceId) override;

    // ---- ZQNHelperProtocol
    void loadProblemsRequest() override;
    QList<ZQRoomUser> allUsers() override;
    void sendOrderWith(const QJsonObject& ticket) override;
    QString userClassroomID() override;
    void getMessageStatus() override;

    // ---- ZQChatBoxDelegate, ZQChatTipTapDelegate
    void sendTxtMsg(const QString& text) override;
    void hideChatView() override;
    void afterChatViewTap() override;

    // ---- ZQNSelectCardProtocol, ZQChineseCmdDelegate
    void afterSelectCardWithCardId(const QString& cardId, const QString& userId, qint64 cardPoint) override;
    void afterSelectCmdWithCmdId(qint64 cmdId, const QString& cmdContent, qint64 studentId) override;

    // ---- ZQMNetworkOberverProtocol
    void networkReachabilityStatusChanged(bool reachable) override;

    // ---- ZQWebNavigationDelegate
    std::optional<bool> decidePolicyForNavigationAction(ZQWebPage* page, const QUrl& url,
                                                        QWebEnginePage::NavigationType type,
                                                        bool isMainFrame) override;
    void didStartProvisionalNavigation(ZQWebPage* page) override;
    void didFinishNavigation(ZQWebPage* page) override;
    void didFailNavigation(ZQWebPage* page, const QString& error) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Creation and loading.
    void parseQuery();
    void setUpViews();
    void makeWebView();
    void chooseLayout();
    void registerCommonEvents();
    void layoutForRect(const QRectF& rect);
    // The businesses, made on first use and not after leaving.
    ZQRoomBusiness* roomBS();
    ZQLiveKitBusiness* liveBS();
    ZQEPBusiness* epBS();
    ZQRoomInfoBusiness* roomInfoBS();
    ZQMRecordTimerHelper& recordHelperMade();
    void onReqRoomInfo(const ZQRoomInfo& info);
    void onRoomUserChanged(const ZQRoomInfo& info);
    ZQRoomInfo completed(ZQRoomInfo info) const;
    // The user chose to leave.
    void userClosesWindow();
    // Hosts whose pages get the login cookie and the bridge.
    QSet<QString> pageHosts() const;
    qint64 now() const;

    // Page events of the window's own actions.
    void sendMoveCamera(const ZQRoomUser& user, qint64 moveAction, quint64 index, const QRectF& rect);
    void sendVideoQualityBy(qint64 mode);
    void switchVideoCategory(qint64 category, const QString& success);
    void reportDeviceSwitch(qint64 result, const char* failure, const char* success);
    QRectF frameOfView(QWidget* view) const;
    void setFrameOfView(QWidget* view, const QRectF& frame);

    // Panels.
    void wireTopBar();
    ZMKSettingViewModel* settingModelMade();
    QString helpSentKey() const;
    void showHelpStatus(const QString& text);
    void presentModal(QWidget* controller);
    void showChatBanner(const QString& text);
    // The teacher's command panel.
    void showChineseCmd();

    // Given.
    QString m_rootUrl;
    ZQNativeMathViewServices m_services;
    QPointer<QWebEngineProfile> m_profile;
    ZQNativeMathViewTimes m_times;
    ZQLocalServerPort m_localServerPort;

    // From the page's query.
    QString m_classroomID;
    QString m_classroomToken;
    quint64 m_sTotalCount = 4;
    bool m_isDisguise = false;

    QSize m_contentSize;
    DismissBlock m_dismissBlock;
    DownloadBlock m_downloadBlock;
    qint64 m_timeOfEnter = 0;
    double m_loadingDuration = 0;
    qint64 m_lastMoveTime = 0;
    std::optional<ZQMOfflineUserFrame> m_offlineUserFrame;
    bool m_closeAllowed = false;
    bool m_userLocalHttpServer = false;
    bool m_viewLoaded = false;
    bool m_exited = false;
    QString m_loadedUrl;
    QPointer<QWidget> m_viewParent;

    std::unique_ptr<ZQClassroomLayout> m_layoutImp;
    QPointer<QWebEngineView> m_pptWebView;
    QPointer<ZQWebPage> m_page;
    QPointer<ZQWebViewJavascriptBridge> m_jsBridge;
    std::shared_ptr<ZQJSEventCenter> m_jsCenter;
    std::shared_ptr<ZQRoomBusiness> m_roomBS;
    std::unique_ptr<ZQLiveKitBusiness> m_liveBS;
    std::unique_ptr<ZQEPBusiness> m_epBS;
    std::unique_ptr<ZQRoomInfoBusiness> m_roomInfoBS;
    std::optional<ZQRoomInfo> m_roomInfo;
    std::unique_ptr<ZQMRecordTimerHelper> m_recordHelper;
    std::unique_ptr<ZQPPLoadingTool> m_loadingTool;
    std::unique_ptr<ZMKSettingViewModel> m_settingModel;
    std::unique_ptr<ZQMToastManager> m_toastManager;
    QPointer<ZQRoomInsideMvpHelper> m_mvpHelper;

    // Views.
    QLabel* m_backImgView = nullptr;
    ZQNCardContainerView* m_cardContainerView = nullptr;
    ZQNTopBar* m_topBar = nullptr;
    QPointer<ZQChatBoxView> m_chatBoxView;
    QPointer<ZQMMediaTipsView> m_mediaTips;
    QPointer<ZQNHelpView> m_helpView;
    QPointer<ZQNSettingView> m_settingView;
    QList<ZQMHelpProsModel> m_problems;
    ZQTimerSource::TimerId m_helpStatusTimer = 0;
};
