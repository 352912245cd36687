// The window's side of its panels and notices: the top bar's buttons, the
// settings menu, help, chat, the card chooser and the command panel, the
// notices of the businesses and tiles, and the media adapters' reports.
#include "ZQNativeMathViewController.h"

#include "classroom-window/layout/ZQClassroomLayout.h"
#include "classroom-window/tiles/ZQMMediaTipsView.h"
#include "classroom/business/ZQLiveKitBusiness.h"
#include "classroom/context/ZQClassroomContext.h"
#include "http/ZQRequestManager.h"
#include "panels/ClassType.h"
#include "panels/alerts/ZQMAlertTool.h"
#include "panels/cards/ZQNCardSelController.h"
#include "panels/chat/ZQChatBoxView.h"
#include "panels/chat/ZQChatContentModel.h"
#include "panels/command/ZQChineseCmdController.h"
#include "panels/command/ZQChineseCmdItem.h"
#include "panels/help/ZQMHelpProbsRequest.h"
#include "panels/help/ZQMHelpSendRequest.h"
#include "panels/help/ZQMHelpStatusRequest.h"
#include "panels/help/ZQNHelpView.h"
#include "panels/notices/ZQChatTipView.h"
#include "panels/notices/ZQMTips.h"
#include "panels/notices/ZQMToast.h"
#include "panels/notices/ZQMToastManager.h"
#include "panels/settings/ZMKSettingViewModel.h"
#include "panels/settings/ZQNCusControlItem.h"
#include "panels/settings/ZQNSettingView.h"
#include "panels/topbar/ZQNTopBar.h"
#include "platform/settings/ZQUserDefaultsKeys.h"
#include "platform/threading/ZQThreadCheck.h"
#include "session/ZQUserManager.h"
#include "ui/ZQMButton.h"
#include "ui/ZQPresentation.h"
#include "ui/ZQStringHelpers.h"
#include "web/bridge/ZQJSEventCenter.h"

#include <QLoggingCategory>
#include <QSettings>
#include <QWebEngineView>

Q_DECLARE_LOGGING_CATEGORY(lcMathWindow)

// ---- the top bar

void ZQNativeMathViewController::wireTopBar() {
    // The settings handler passes its own button along, because showSetting() uses it both as the
    // anchor of the menu and as the button to keep selected while the menu is open.
    ZQNTopBar* bar = m_topBar;
    bar->btnHelp_addTarget(this, [this] { showHelp(); });
    bar->btnSetting_addTarget(this, [this] { showSetting(m_topBar->btnSetting()); });
    bar->btnOrder_addTarget(this, [this] { getMessageStatus(); });
    bar->btnDegrade_addTarget(this, [this] { videoLimit(); });
    bar->btnRefresh_addTarget(this, [this] { reload(); });
    bar->btnmessage_addTarget(this, [this] { showIM(); });
}

// ---- settings

ZMKSettingViewModel* ZQNativeMathViewController::settingModelMade() {
    // Made on first need, by the menu or by a report of the video mode. After exit no new model is
    // made, so the result can be null; showSetting() relies on its own exit check before using it.
    if (!m_settingModel && !m_exited) {
        m_settingModel =
            std::make_unique<ZMKSettingViewModel>(m_services.user.isTeacher() ? 2 : 1, m_services.user);
        m_settingModel->setDelegate(this);
    }
    return m_settingModel.get();
}

void ZQNativeMathViewController::showSetting(ZQMButton* sender) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    // While a menu is recorded in m_settingView another click does nothing, so two menus cannot
    // lie on top of each other.
    if (m_exited || m_settingView || !sender)
        return;
    ZMKSettingViewModel* model = settingModelMade();
    sender->setSelected(true);
    auto* menu = new ZQNSettingView(this);
    menu->setDelegate(model);
    menu->setDataSource(model);
    menu->setGeometry(rect());
    menu->show();
    menu->raise();
    m_settingView = menu;
    // The button's corner is mapped to the window and from there into the menu, because the menu
    // places itself in its own coordinates. This has to follow setGeometry(): the menu then shares
    // the window's origin, so a button at (900, 10) in the window stays at (900, 10).
    const QRect anchor(menu->mapFrom(this, sender->mapTo(this, QPoint(0, 0))), sender->size());
    // The menu may close after the button is gone, hence the guarded pointer in the closing block.
    QPointer<ZQMButton> button(sender);
    menu->showAtRect(QRectF(anchor), [button] {
        if (button)
            button->setSelected(false);
    });
    // Reads the member and not liveBS(), so opening the menu does not start a live business;
    // without one the device lists are simply not filled. The model's list numbers are 1 for
    // microphones, 2 for speakers and 3 for cameras.
    if (ZQLiveKitBusiness* live = m_liveBS.get()) {
        model->configureData(live->deviceListWithDeviceType(ZQDeviceItem::Microphone), 1);
        model->configureData(live->deviceListWithDeviceType(ZQDeviceItem::Camera), 3);
        model->configureData(live->deviceListWithDeviceType(ZQDeviceItem::Speaker), 2);
    }
}

void ZQNativeMathViewController::reload() {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    if (m_exited || !m_pptWebView)
        return;
    // Loading in progress is stopped before the page is loaded again. The live business then
    // refreshes its stars and stops its mixing and effects, which the reload of the page would not
    // do by itself.
    m_pptWebView->stop();
    m_pptWebView->reload();
    if (m_liveBS) {
        m_liveBS->updateStars();
        m_liveBS->stopMixAndEffect();
    }
}

void ZQNativeMathViewController::switchVideoCategory(qint64 category, const QString& success) {
    if (m_exited || !m_liveBS)
        return;
    // Zero means success. The page is told of the new quality only after the switch has worked, so
    // on a failure it keeps the mode it knew. The callers use category 0 for clear, 1 for minimal
    // and 2 for fluent video.
    if (m_liveBS->changeVideoCategory(category) != 0) {
        showTips(QString::fromUtf8("视频模式切换失败"), 2);
        return;
    }
    showTips(success, 1);
    sendVideoQualityBy(category);
}

void ZQNativeMathViewController::videoLimit() {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    switchVideoCategory(1, QString::fromUtf8("已切换为极简模式"));
}

void ZQNativeMathViewController::videFluent() {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    switchVideoCategory(2, QString::fromUtf8("已切换为流畅模式"));
}

void ZQNativeMathViewController::videoHighQuality() {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    switchVideoCategory(0, QString::fromUtf8("已切换为清晰模式"));
}

void ZQNativeMathViewController::reportDeviceSwitch(qint64 result, const char* failure, const char* success) {
    // Any result other than 0 counts as a failure. The two texts are localisation keys, not texts
    // to show; the notice type is 2 for a failure and 1 for a success, as in the other notices
    // here.
    const bool failed = result != 0;
    showTips(ZQLocalize::localizeTips(m_services.user, QLatin1String(failed ? failure : success)),
             failed ? 2 : 1);
}

void ZQNativeMathViewController::changeSpeakerBy(const QString& deviceId) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    // Without a live business there is no device to switch, so the choice is ignored and no notice
    // appears. The microphone and camera switches follow the same rule.
    if (m_exited || !m_liveBS)
        return;
    reportDeviceSwitch(m_liveBS->changeSpeakerBy(deviceId), "Tips_Speaker_Switch_Failure",
                       "Tips_Speaker_Switch_Success");
}

void ZQNativeMathViewController::changeMicophoneBy(const QString& deviceId) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    if (m_exited || !m_liveBS)
        return;
    reportDeviceSwitch(m_liveBS->changeMicophoneBy(deviceId), "Tips_Micophone_Switch_Failure",
                       "Tips_Micophone_Switch_Success");
}

void ZQNativeMathViewController::changeCameraBy(const QString& deviceId) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    if (m_exited || !m_liveBS)
        return;
    reportDeviceSwitch(m_liveBS->changeCameraBy(deviceId), "Tips_Camera_Switch_Failure",
                       "Tips_Camera_Switch_Success");
}

// ---- help

void ZQNativeMathViewController::showHelp() {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    if (m_topBar)
        showHelpAtSender(m_topBar->btnHelp());
}

void ZQNativeMathViewController::showHelpAtSender(ZQMButton* sender) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    // As with the settings menu, one panel at a time; a click while it is recorded has no effect.
    if (m_exited || m_helpView || !sender)
        return;
    sender->setSelected(true);
    auto* panel = new ZQNHelpView(m_services.user, m_services.classroom, this, m_times.timers);
    panel->setGeometry(rect());
    panel->show();
    panel->raise();
    // Recorded before the helper is set, because loadProblemsRequest() finds the panel through
    // this member and would otherwise have nowhere to deliver the problems.
    m_helpView = panel;
    panel->setHelper(this);
    // Same two-step mapping as for the settings menu, valid because the panel already covers the
    // window.
    const QRect anchor(panel->mapFrom(this, sender->mapTo(this, QPoint(0, 0))), sender->size());
    QPointer<ZQMButton> button(sender);
    panel->showAtRect(QRectF(anchor), [button] {
        if (button)
            button->setSelected(false);
    });
}

// The mark for a sent ticket is kept per classroom and user. The user id is 0 until the room info
// is stored, so a key built earlier differs from one built later, and reads and writes match only
// on the same side of that moment.
QString ZQNativeMathViewController::helpSentKey() const {
    return QString::fromLatin1(ZQUserDefaultsKeys::HelpSentFormat)
        .arg(m_services.classroom.classroomId())
        .arg(m_roomInfo ? m_roomInfo->userid() : 0);
}

void ZQNativeMathViewController::showHelpStatus(const QString& text) {
    if (m_topBar)
        m_topBar->refreshHelpStatus(text);
}

void ZQNativeMathViewController::requestProblems() {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    if (m_exited)
        return;
    QPointer<ZQNativeMathViewController> self(this);
    m_services.sender.sendRequest(std::make_shared<ZQMHelpProbsRequest>(
                                      m_services.user, QJsonObject{{QStringLiteral("courseType"), 0}}),
                                  this,
                                  [self](const QVariant& result, const std::optional<ZQRequestError>& error) {
                                      // On an error the list fetched before is left as it was. On
                                      // success it is kept in m_problems and handed to the help
                                      // panel if one is open; a panel opened later gets it through
                                      // loadProblemsRequest().
                                      if (!self || error)
                                          return;
                                      self->m_problems = result.value<QList<ZQMHelpProsModel>>();
                                      if (self->m_helpView)
                                          self->m_helpView->loadProblem(self->m_problems);
                                  });
    // Does not wait for the answer: a ticket sent in an earlier session shows its progress text as
    // soon as the room info is in.
    if (m_services.userDefaults.value(helpSentKey()).toBool())
        showHelpStatus(ZQLocalize::helpTitle(m_services.user, QStringLiteral("HelpStatus_Progress")));
}

void ZQNativeMathViewController::loadProblemsRequest() {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    // An empty list means nothing has been fetched or the server had none, and both lead to a new
    // request. The panel is then filled by that request's callback, so there is nothing to load
    // here yet.
    if (m_problems.isEmpty()) {
        requestProblems();
        return;
    }
    if (m_helpView)
        m_helpView->loadProblem(m_problems);
}

QString ZQNativeMathViewController::userClassroomID() {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    return m_services.classroom.classroomId();
}

QList<ZQRoomUser> ZQNativeMathViewController::allUsers() {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    // Empty until the room info has arrived, so an empty list does not prove an empty room.
    return m_roomInfo ? m_roomInfo->allUsers() : QList<ZQRoomUser>();
}

void ZQNativeMathViewController::sendOrderWith(const QJsonObject& ticket) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    // Closed before the exit check, so the panel goes away even when the ticket is no longer sent,
    // and without waiting for the result.
    if (m_helpView)
        m_helpView->dismiss();
    if (m_exited)
        return;
    QPointer<ZQNativeMathViewController> self(this);
    m_services.sender.sendRequest(
        std::make_shared<ZQMHelpSendRequest>(m_services.user, ticket), this,
        [self](const QVariant&, const std::optional<ZQRequestError>& error) {
            // The window can exit or be destroyed while the request is under way, so both are
            // checked before any member is used.
            if (!self || self->m_exited)
                return;
            const ZQRoleSource& role = self->m_services.user;
            if (error) {
                self->showTips(ZQLocalize::helpTitle(role, QStringLiteral("Help_Send_Failed")), 2);
                return;
            }
            // The mark is set only after the server has accepted the ticket. requestProblems()
            // reads it on the next entry to show the progress text, and sync() writes it out at
            // once instead of leaving that to a later moment.
            self->m_services.userDefaults.setValue(self->helpSentKey(), true);
            self->m_services.userDefaults.sync();
            self->showTips(ZQLocalize::helpTitle(role, QStringLiteral("Help_Send_Success")), 1);
            self->showHelpStatus(ZQLocalize::helpTitle(role, QStringLiteral("HelpStatus_Progress")));
        });
}

void ZQNativeMathViewController::getMessageStatus() {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    if (m_exited)
        return;
    QPointer<ZQNativeMathViewController> self(this);
    m_services.sender.sendRequest(
        std::make_shared<ZQMHelpStatusRequest>(m_services.user, m_services.classroom.classroomId()), this,
        [self](const QVariant& result, const std::optional<ZQRequestError>& error) {
            if (!self || self->m_exited)
                return;
            const ZQRoleSource& role = self->m_services.user;
            if (error) {
                self->showTips(ZQLocalize::helpTitle(role, QStringLiteral("Help_Search_ProgressFailed")), 2);
                return;
            }
            const QString status = result.toString();
            // An empty status changes nothing: the bar keeps its text and a running timer goes on.
            if (status.isEmpty())
                return;
            self->showHelpStatus(status);
            // The older timer has to go first. If a second status came one second after the first,
            // the first timer would otherwise replace it with the progress text one second too
            // early.
            self->m_times.timers.cancel(self->m_helpStatusTimer);
            // The fetched status is shown for HelpStatusMs, then the bar returns to the general
            // progress text.
            self->m_helpStatusTimer = self->m_times.timers.start(self, HelpStatusMs, false, [self] {
                if (self)
                    self->showHelpStatus(
                        ZQLocalize::helpTitle(self->m_services.user, QStringLiteral("HelpStatus_Progress")));
            });
        });
}

// ---- chat

void ZQNativeMathViewController::showIM() {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    if (m_exited)
        return;
    // While the chat box is open, banners for new messages are turned off and those on display
    // removed; hideChatView() turns them on again. The same flag decides in
    // recieveRemoteMessages() whether a message counts as unread.
    m_toastManager->setShowChatTips(false);
    m_toastManager->removeAllTips();
    // The box is made once and then reused, so its rows survive closing and reopening.
    if (!m_chatBoxView) {
        m_chatBoxView = new ZQChatBoxView(m_services.user, this);
        m_chatBoxView->setChatDelegate(this);
    }
    // Centred anew at each opening, so it fits a window that was resized meanwhile. In a window
    // 1280 wide, a box 400 wide would start at x (1280 - 400) / 2 = 440.
    const QSize bounds = size();
    m_chatBoxView->setGeometry((bounds.width() - ChatBoxSize.width()) / 2,
                               (bounds.height() - ChatBoxSize.height()) / 2, ChatBoxSize.width(),
                               ChatBoxSize.height());
    m_chatBoxView->show();
    m_chatBoxView->raise();
    if (m_topBar)
        m_topBar->changeImageHasRed(false);
}

void ZQNativeMathViewController::hideChatView() {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    // From here on new messages raise banners and the red mark again.
    m_toastManager->setShowChatTips(true);
}

void ZQNativeMathViewController::afterChatViewTap() {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    // A tap on a message banner opens the chat just as the top bar's button does, which also
    // clears the red mark.
    showIM();
}

void ZQNativeMathViewController::recieveRemoteMessages(const QJsonValue& messages) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    if (m_exited)
        return;
    // A payload that cannot be read as a message adds no row and no banner, but the red mark below
    // does not depend on it.
    if (const std::optional<ZQChatContentModel> row =
            ZQBaseObject::initWithInfo<ZQChatContentModel>(messages)) {
        // The box is created hidden, so messages that arrive before the user first opens the chat
        // are already listed when it appears.
        if (!m_chatBoxView) {
            m_chatBoxView = new ZQChatBoxView(m_services.user, this);
            m_chatBoxView->setChatDelegate(this);
            m_chatBoxView->hide();
        }
        m_chatBoxView->addChatData({std::make_shared<ZQChatContentModel>(*row)});
        // The window is passed twice, as the place for the banner and as the receiver of its tap,
        // which comes back through afterChatViewTap().
        if (m_toastManager->showChatTips())
            m_toastManager->showChatTips(row->content, this, this);
    }
    // The flag is true only while the chat is closed, so a message the user can see in the open
    // box leaves the button unmarked.
    if (m_toastManager->showChatTips() && m_topBar)
        m_topBar->changeImageHasRed(true);
}

// ---- the card chooser and the command panel

void ZQNativeMathViewController::presentModal(QWidget* controller) {
    // Whatever this window presents already is dismissed first, so the card chooser and the
    // command panel replace each other and do not stack.
    for (QWidget* presented : Presentation::presentedControllers(this))
        Presentation::dismissController(this, presented);
    Presentation::presentAsModalWindow(this, controller);
}

void ZQNativeMathViewController::sendStarToStudentWithUserName(const QString& userName, quint64 uid) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    if (m_exited)
        return;
    auto* chooser = new ZQNCardSelController(m_services.user);
    chooser->setUserName(userName);
    // The id travels as text, the form afterSelectCardWithCardId() takes. There "0" stands for the
    // whole class, so a uid of 0 has that meaning and not a single student's.
    chooser->setUserId(QString::number(uid));
    chooser->setCardDelegate(this);
    chooser->setPreVC(this);
    presentModal(chooser);
}

void ZQNativeMathViewController::showChineseCmd() {
    if (m_exited)
        return;
    // Before the room info has arrived the panel opens with no students to choose from.
    auto* panel = new ZQChineseCmdController(m_roomInfo ? m_roomInfo->students() : QList<ZQRoomUser>(),
                                             m_services.user);
    panel->setCmdDelegate(this);
    panel->setPreVC(this);
    presentModal(panel);
}

// ---- notices

void ZQNativeMathViewController::showTips(const QString& text, qint64 type) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    // Notices after exit are dropped here, so the many callers in request callbacks need not check
    // for it on this account.
    if (!m_exited)
        m_toastManager->showToastWithString(text, type, this);
}

void ZQNativeMathViewController::showToast(const QString& text, qint64 durationMs, const QString& message,
                                           const QStringList& buttons, const TapBlock& tapBlock) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    Q_UNUSED(message)
    if (m_exited)
        return;
    // An empty block is passed on as an empty one. Wrapping it would give a block that looks set
    // and then calls nothing valid on a tap.
    ZQMToastManager::TapBlock tap;
    if (tapBlock)
        tap = [tapBlock](int index) { tapBlock(index); };
    m_toastManager->showMessage(text, durationMs, buttons, this, false, std::move(tap));
}

void ZQNativeMathViewController::showConfirm(const QString& text, const QStringList& buttons,
                                             const TapBlock& tapBlock) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    if (m_exited)
        return;
    // Here the block is always wrapped and tested at the time of the tap, so callers may pass an
    // empty one.
    ZQMAlertTool().showAlertAt(this, text, buttons, [tapBlock](int index) {
        if (tapBlock)
            tapBlock(index);
    });
}

void ZQNativeMathViewController::showMediaTips(bool show) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    if (m_exited)
        return;
    // The tip is only hidden and kept for the next showing, so its position is worked out once.
    if (!show) {
        if (m_mediaTips)
            m_mediaTips->hide();
        return;
    }
    if (!m_mediaTips) {
        // Placed by the own tile's slot as it is at the first showing.
        const QRectF own = frameAtIndex(0);
        // It starts 10 pixels left of the slot's right edge and 24 below its top: a slot at (100,
        // 50) that is 200 wide puts it at (290, 74). Later layout changes do not move it.
        m_mediaTips = new ZQMMediaTipsView(
            QRectF(own.x() + own.width() - 10, own.y() + 24, MediaTipsSize.width(), MediaTipsSize.height()),
            m_services.user, this);
    }
    // Repeated calls while the tip is visible leave the stacking order alone; it is raised only
    // when it appears.
    if (!m_mediaTips->isVisible()) {
        m_mediaTips->show();
        m_mediaTips->raise();
    }
}

void ZQNativeMathViewController::showClassTypeAlert(std::function<void()> completion) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    // After exit the completion is not called, unlike in conferStarTo(), so nothing may depend on
    // it once the window has closed.
    if (m_exited)
        return;
    ClassType::showClassTypeAlert(this, m_services.classroom, m_services.user, std::move(completion));
}

// ---- the media adapters' reports

void ZQNativeMathViewController::reportNetworkQuality(qint64 level) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    if (m_topBar)
        m_topBar->changeNetworkLevel(level);
}

void ZQNativeMathViewController::reportNetDelay(quint64 delayMs, quint64 lostPercent) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    // This report knows only delay and loss, so the level goes as -1 and the processor share as 0.
    // The loss is cast because the bar takes it signed, and reportCpuUsage() passes -1 there.
    if (m_topBar)
        m_topBar->changeNetworkLevel(-1, 0, delayMs, qint64(lostPercent));
}

void ZQNativeMathViewController::reportCpuUsage(quint64 percent) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    // The reverse case: only the processor share is known, so the level and the loss go as -1 and
    // the delay as 0.
    if (m_topBar)
        m_topBar->changeNetworkLevel(-1, percent, 0, -1);
}

void ZQNativeMathViewController::reportVideoQulity(bool limited, bool fluent) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    // Makes the model if needed, so a mode reported before the settings menu was ever opened is
    // already there when it is. The null test covers a report that comes after exit.
    if (ZMKSettingViewModel* model = settingModelMade())
        model->configureVideoMode(limited, fluent);
}

void ZQNativeMathViewController::showToast(const QString& text, qint64 level) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    Q_UNUSED(level)
    // 10 ms is no whole second: the banner stays until it is dismissed.
    if (!m_exited)
        m_toastManager->showMessage(text, 10, {}, this, false, nullptr);
}
