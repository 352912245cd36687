// The window's panels and notices: help, chat, settings, the media tips, the
// media adapters' reports and the texts' fit, over the courseware page.
#include "GrabArtefact.h"
#include "NativeWindowFixture.h"
#include "TextFit.h"
#include "TileTestKit.h"
#include "classroom-window/layout/ZQClassroomLayout.h"
#include "classroom-window/star/ZQMSendStarAniView.h"
#include "classroom-window/tiles/ZQMMediaTipsView.h"
#include "panels/alerts/ZQMAlertController.h"
#include "panels/alerts/ZQMAlertNSButton.h"
#include "panels/alerts/ZQMAlertView.h"
#include "panels/cards/ZQNCardContainerView.h"
#include "panels/cards/ZQNStarCardView.h"
#include "panels/chat/ZQChatBoxView.h"
#include "panels/chat/ZQChatContentModel.h"
#include "panels/help/ZQNHelpView.h"
#include "panels/notices/ZQChatTipView.h"
#include "panels/notices/ZQMTips.h"
#include "panels/notices/ZQMToastManager.h"
#include "panels/settings/ZMKSettingViewModel.h"
#include "panels/settings/ZQNCusControlItem.h"
#include "panels/settings/ZQNSettingView.h"
#include "panels/topbar/ZQNTopBar.h"
#include "panels/topbar/ZQNetStatusImgView.h"
#include "panels/topbar/ZQNetTipsView.h"
#include "platform/settings/ZQUserDefaultsKeys.h"
#include "ui/ZQMButton.h"
#include "ui/ZQPresentation.h"
#include "ui/ZQStringHelpers.h"

#include <QJsonDocument>
#include <QLabel>
#include <QSettings>
#include <QTest>

namespace {

using NativeWindowPanels = NativeWindowFixture;

QString helpText(const ZQRoleSource& role, const char* key) {
    return ZQLocalize::helpTitle(role, QLatin1String(key));
}

// The flag is stored under classroom and user, so a second window for the same pair finds it. The
// test sends a ticket, asks for its status, and then makes the window again.
TEST_F(NativeWindowPanels, HelpStatusIsKeptPerClassroomAndUser) {
    login(true);
    const QString key = QString::fromLatin1(ZQUserDefaultsKeys::HelpSentFormat).arg("77").arg(Teacher);
    EXPECT_EQ(key, "77-9001");
    make(coursewareUrl("classroom_id=77&token=room-token"));
    ASSERT_TRUE(enterNativeRoom(Teacher, 1));
    QLabel* status = window->topBar()->helpStatusLabel();
    EXPECT_FALSE(window->topBar()->helpContainerView()->isVisible());
    // The list of problems comes from the server after the room is entered, so it is waited for
    // before a ticket is sent.
    ASSERT_TRUE(TestSupport::waitFor([&] { return window->problems().size() == 2; }));

    // A ticket sent: the flag is kept and the status says it is under way.
    window->sendOrderWith(QJsonObject{{"problems", QJsonArray{"p1"}}});
    // The flag is written only after the server's answer. Once it is there, the status and the
    // toast can be checked without further waiting.
    ASSERT_TRUE(TestSupport::waitFor([&] { return env.userDefaults.value(key).toBool(); }));
    EXPECT_EQ(status->text(), helpText(env.user, "HelpStatus_Progress"));
    EXPECT_TRUE(toasts().contains(helpText(env.user, "Help_Send_Success") + "|" +
                                  ZQMToastManager::colorForType(1).name()));

    // The pill asks the server: its text for 5 s, then the progress text again.
    api.helpTickets = QJsonArray{QJsonObject{{"status", 1}}};
    window->getMessageStatus();
    ASSERT_TRUE(
        TestSupport::waitFor([&] { return status->text() == helpText(env.user, "HelpStatus_Processing"); }));
    // One millisecond before the 5 s are over the server's text still stands, and the next one
    // brings the progress text back. The two steps pin the limit at 5000 ms exactly.
    timers.advance(4999);
    EXPECT_EQ(status->text(), helpText(env.user, "HelpStatus_Processing"));
    timers.advance(1);
    EXPECT_EQ(status->text(), helpText(env.user, "HelpStatus_Progress"));

    // Back in the same classroom as the same user: the status shows at once.
    make(coursewareUrl("classroom_id=77&token=room-token"));
    ASSERT_TRUE(enterNativeRoom(Teacher, 1));
    // The label is fetched again from the new window, because the pointer taken above belonged to
    // the one just replaced.
    EXPECT_EQ(window->topBar()->helpStatusLabel()->text(), helpText(env.user, "HelpStatus_Progress"));
    EXPECT_TRUE(window->topBar()->helpContainerView()->isVisible());
}

// The id is unescaped when the window reads its address and must be escaped again when it becomes
// part of a request path.
TEST_F(NativeWindowPanels, HelpStatusRequestCarriesAnOddClassroomIdEscaped) {
    login(false);
    make(coursewareUrl("classroom_id=a%2Fb%3Fc%23d&token=room-token"));
    EXPECT_EQ(window->classroomId(), "a/b?c#d");
    // Requests made while the window was loading are dropped, so that the list below holds only
    // what the status call sent.
    platform.clearRequests();
    api.helpTickets = QJsonArray{QJsonObject{{"status", 0}}};
    window->getMessageStatus();
    ASSERT_TRUE(TestSupport::waitFor([&] {
        return window->topBar()->helpStatusLabel()->text() == helpText(env.user, "HelpStatus_SubmitSuccess");
    }));
    QStringList targets;
    for (const PlatformRequest& request : platform.requests()) {
        if (request.target.contains("/fire/ticket/status/"))
            targets << QString::fromLatin1(request.target);
    }
    // Left as they are, the slash would add a path segment, the question mark would begin a query
    // and the hash would cut off the rest. The targets are joined before comparing, so a second
    // status request would fail the test too.
    EXPECT_EQ(targets.join(' ').toStdString(), "/student/api/v1/fire/ticket/status/classroom/a%2Fb%3Fc%23d");
}

// The same message is received with the box closed, open and closed again. Only the state of the
// box decides between banner with red dot and a plain new row.
TEST_F(NativeWindowPanels, ChatBoxAndItsBanner) {
    login(true);
    make(coursewareUrl("classroom_id=77&token=room-token"));
    ASSERT_TRUE(enterNativeRoom(Teacher, 1));
    ZQMToastManager& notices = window->toastManager();
    const QJsonObject message{
        {"userId", qint64(Student)}, {"roleType", 1}, {"content", "Hi"}, {"userName", "Amy"}};

    // Closed: a received message shows the banner and the red dot.
    window->recieveRemoteMessages(message);
    ASSERT_TRUE(notices.chatTipView());
    EXPECT_EQ(notices.chatTipView()->message(), "Hi");
    EXPECT_TRUE(window->topBar()->hasRed());

    // A click on the banner opens the box in the middle and takes both away.
    window->afterChatViewTap();
    ZQChatBoxView* box = window->chatBoxView();
    ASSERT_TRUE(box);
    // The box is 400 by 500 and the window 1280 by 800, so centring gives (1280 - 400) / 2 = 440
    // and (800 - 500) / 2 = 150.
    EXPECT_EQ(box->geometry(), QRect(440, 150, 400, 500));
    EXPECT_TRUE(box->isVisible());
    EXPECT_FALSE(notices.chatTipView());
    EXPECT_FALSE(window->topBar()->hasRed());
    // The message that came while the box was closed was kept and is already in it when it opens.
    EXPECT_EQ(box->chatData().size(), 1);

    // Open: rows, no banner, no dot.
    window->recieveRemoteMessages(message);
    EXPECT_EQ(box->chatData().size(), 2);
    EXPECT_FALSE(notices.chatTipView());
    EXPECT_FALSE(window->topBar()->hasRed());
    // What is not a message adds nothing.
    window->recieveRemoteMessages(QJsonValue("not a message"));
    EXPECT_EQ(box->chatData().size(), 2);

    // The teacher's own line: the page hears it and the box shows it.
    window->sendTxtMsg("Good job");
    // The count is asserted, not just expected, because the next line takes the last entry and
    // casts it without a check of its own.
    ASSERT_EQ(box->chatData().size(), 3);
    const auto echo = std::static_pointer_cast<const ZQChatContentModel>(box->chatData().last());
    EXPECT_EQ(echo->userName, "Tom(T)");
    EXPECT_EQ(echo->userId, qint64(Teacher));

    // Closed again: the banner and the dot come back.
    box->hideSelf();
    // Hiding the box is enough to bring the notices back; the window goes by whether the box is
    // shown, not by whether it exists.
    window->recieveRemoteMessages(message);
    EXPECT_TRUE(notices.chatTipView());
    EXPECT_TRUE(window->topBar()->hasRed());
}

// The room is not entered here, so the tips are placed by the layout alone. The view is made at
// the first showing and then only hidden and shown.
TEST_F(NativeWindowPanels, MediaTipsHangAtTheOwnTileOfTheFirstShowing) {
    login(true);
    make(coursewareUrl("classroom_id=77&token=room-token"));
    // The own tile in the courseware's corner: (2, 84, 211.45, 158.58).
    window->showMediaTips(true);
    ZQMMediaTipsView* tips = window->mediaTips();
    ASSERT_TRUE(tips);
    // The tile's right edge is at 2 + 211.45 = 213.45, so the tips begin about 10 pixels inside
    // it, at 203. Their top is 24 below the tile's top, 84 + 24 = 108.
    EXPECT_EQ(tips->geometry(), QRect(203, 108, 320, 60));
    EXPECT_TRUE(tips->isVisible());
    EXPECT_EQ(tips->labTips()->text(),
              ZQLocalize::localizeTips(env.user, "Tips_Teacher_Close_CameraOrMicophone"));
    EXPECT_EQ(tips->labTips()->font().pixelSize(), 15);
    window->showMediaTips(false);
    EXPECT_FALSE(tips->isVisible());
    window->showMediaTips(true);
    // The same pointer shows that the second showing reuses the view. A new one each time would
    // leave the old ones behind as children of the window.
    EXPECT_EQ(window->mediaTips(), tips);
    EXPECT_TRUE(tips->isVisible());
}

TEST_F(NativeWindowPanels, SettingsMenuDevicesAndReports) {
    login(true);
    make(coursewareUrl("classroom_id=77&token=room-token"));
    ASSERT_TRUE(enterNativeRoom(Teacher, 1));
    ZQMButton* button = window->topBar()->btnSetting();

    // Twice quickly: one menu; closing it lets go of the button.
    window->showSetting(button);
    ZQNSettingView* menu = window->settingView();
    ASSERT_TRUE(menu);
    window->showSetting(button);
    // The children are counted, since comparing the pointer kept by the window would not reveal a
    // second menu left in the window.
    EXPECT_EQ(window->findChildren<ZQNSettingView*>().size(), 1);
    EXPECT_TRUE(button->selected());
    EXPECT_EQ(window->settingModel()->type(), 2);
    menu->dissmiss();
    EXPECT_FALSE(button->selected());
    // The button is released at once, but the menu goes away later, so its pointer is polled until
    // it is null.
    ASSERT_TRUE(TestSupport::waitFor([&] { return !window->settingView(); }));

    // Device switches answer with the role's tips.
    ASSERT_TRUE(kit);
    window->changeMicophoneBy("mic-1");
    // Any result other than 0 is a failure. The microphone before it was switched with the kit's
    // default answer and succeeded, so both outcomes stand side by side in the list of toasts.
    kit->changeResult = 3;
    window->changeCameraBy("cam-9");
    EXPECT_TRUE(kit->calls.contains("changeMicophoneBy(mic-1)"));
    const QStringList shown = toasts();
    EXPECT_TRUE(shown.contains(ZQLocalize::localizeTips(env.user, "Tips_Micophone_Switch_Success") + "|" +
                               ZQMToastManager::colorForType(1).name()));
    EXPECT_TRUE(shown.contains(ZQLocalize::localizeTips(env.user, "Tips_Camera_Switch_Failure") + "|" +
                               ZQMToastManager::colorForType(2).name()));

    // The adapters' reports reach the top bar; a toast of theirs stays.
    window->reportNetworkQuality(2);
    window->showToast("Camera busy", 1);
    const QList<ZQMTips*> tips = window->toastManager().tipViews();
    ASSERT_FALSE(tips.isEmpty());
    EXPECT_EQ(tips.last()->message(), "Camera busy");
    // A hideTime of 0 marks a toast that does not go away by itself.
    EXPECT_EQ(tips.last()->hideTime(), 0);

    // The network lost and back.
    env.reachability.report(ZQReachabilityMonitor::NotReachable);
    ASSERT_TRUE(window->toastManager().netErrTip());
    EXPECT_EQ(window->toastManager().netErrTip()->message(),
              ZQLocalize::localizeTips(env.user, "Tips_Network_Reconnect"));
    env.reachability.report(ZQReachabilityMonitor::ReachableViaWiFi);
    // The notice is still held by the manager after the network is back, but it is marked as
    // dismissed. Testing for null here would be wrong.
    EXPECT_TRUE(window->toastManager().netErrTip()->haveDismiss());
}

// Each report carries only part of what the top bar shows. The steps run on one window and build
// on each other, so every row states the full picture after its report, including what earlier
// ones left behind.
TEST_F(NativeWindowPanels, TheAdaptersReportsLeaveInTheTopBarWhatTheyDoNotCarry) {
    login(false);
    make(coursewareUrl("classroom_id=77&token=room-token"), QSize(1280, 800), false);
    ZQNetStatusImgView* icon = window->topBar()->imgNetwork();
    ZQNetTipsView* popup = icon->tipsView();
    ASSERT_TRUE(popup);
    const QString good = ZQLocalize::localizeTips(env.user, "Tips_Network_Good");
    const QString weak = ZQLocalize::localizeTips(env.user, "Tips_Network_Weak");
    // Each report in turn, and the four rows and the icon after it.
    const struct {
        const char* name;
        // The reports take different arguments, so each is wrapped in a function without any, and
        // the loop can call them alike.
        std::function<void()> report;
        QString network, cpu, loss, delay;
        const char* image;
    } steps[] = {
        {"quality", [&] { window->reportNetworkQuality(4); }, good, "", "", "", "img_network_signal_4"},
        {"delay and loss", [&] { window->reportNetDelay(120, 3); }, good, "", "3%", "120ms",
         "img_network_signal_4"},
        {"cpu", [&] { window->reportCpuUsage(55); }, good, "55%", "3%", "120ms", "img_network_signal_4"},
        {"quality again", [&] { window->reportNetworkQuality(2); }, weak, "55%", "3%", "120ms",
         "img_network_signal_2"},
        {"nothing lost, no delay", [&] { window->reportNetDelay(0, 0); }, weak, "55%", "0%", "120ms",
         "img_network_signal_2"},
        {"level unknown", [&] { window->reportNetworkQuality(-1); }, weak, "55%", "0%", "120ms",
         "img_network_signal_2"},
    };
    // With a delay of 0 and a loss of 0 the loss changes from "3%" to "0%" while the delay stays
    // "120ms": zero is a real loss but no measured delay. A quality of -1 likewise leaves the text
    // and the icon of level 2 alone. The steps must not be reordered.
    for (const auto& step : steps) {
        step.report();
        EXPECT_EQ(popup->value(ZQNetTipsView::Network)->text(), step.network) << step.name;
        EXPECT_EQ(popup->value(ZQNetTipsView::Cpu)->text(), step.cpu) << step.name;
        EXPECT_EQ(popup->value(ZQNetTipsView::Loss)->text(), step.loss) << step.name;
        EXPECT_EQ(popup->value(ZQNetTipsView::Delay)->text(), step.delay) << step.name;
        EXPECT_TRUE(TileTestKit::shows(icon->pixmap(), QLatin1String(step.image))) << step.name;
    }
}

// Each device is switched once with the answer 0 and once with another number, negative or
// positive. Only 0 counts as success.
TEST_F(NativeWindowPanels, EachDeviceSwitchAsksItsDeviceAndTellsHowItWent) {
    login(true);
    make(coursewareUrl("classroom_id=77&token=room-token"));
    ASSERT_TRUE(enterNativeRoom(Teacher, 1));
    ASSERT_TRUE(kit);
    const struct {
        void (ZQNativeMathViewController::*change)(const QString&);
        const char* call;
        qint64 result;
        const char* tip;
        qint64 type;
    } cases[] = {
        {&ZQNativeMathViewController::changeSpeakerBy, "changeSpeakerBy", 0, "Tips_Speaker_Switch_Success",
         1},
        {&ZQNativeMathViewController::changeSpeakerBy, "changeSpeakerBy", -2, "Tips_Speaker_Switch_Failure",
         2},
        {&ZQNativeMathViewController::changeMicophoneBy, "changeMicophoneBy", 0,
         "Tips_Micophone_Switch_Success", 1},
        {&ZQNativeMathViewController::changeMicophoneBy, "changeMicophoneBy", 3,
         "Tips_Micophone_Switch_Failure", 2},
        {&ZQNativeMathViewController::changeCameraBy, "changeCameraBy", 0, "Tips_Camera_Switch_Success", 1},
        {&ZQNativeMathViewController::changeCameraBy, "changeCameraBy", 7, "Tips_Camera_Switch_Failure", 2},
    };
    for (const auto& c : cases) {
        const QString name = QStringLiteral("%1 answering %2").arg(QLatin1String(c.call)).arg(c.result);
        kit->calls.clear();
        kit->changeResult = c.result;
        ((*window).*c.change)(QStringLiteral("device-7"));
        // The kit records other calls too, so only those with "change" in them are compared. A
        // switch sent to the wrong device would show up in the list.
        EXPECT_EQ(kit->calls.filter(QLatin1String("change")),
                  QStringList{QStringLiteral("%1(device-7)").arg(QLatin1String(c.call))})
            << qPrintable(name);
        EXPECT_EQ(toasts(), QStringList{ZQLocalize::localizeTips(env.user, QLatin1String(c.tip)) + "|" +
                                        ZQMToastManager::colorForType(c.type).name()})
            << qPrintable(name);
        // The toast is let run out, so that the next case finds only its own in the list.
        timers.advance(ZQMToastManager::ToastMs);
    }
}

// The entries come from the page and can hold anything. Of the six, only the two objects become
// cards, and the others are passed over without ending the loop.
TEST_F(NativeWindowPanels, OnlyCardEntriesMakeCardsAndNumbersBeyondRangeReadAsZero) {
    login(false);
    make(coursewareUrl("classroom_id=77&token=room-token"), QSize(1280, 800), false);
    const QJsonArray entries =
        QJsonDocument::fromJson(R"([null, {"id": 2, "count": 1e300}, {"id": "5", "count": "1"}, 3, "4", []])")
            .array();
    // Text that does not parse would give an empty array and no cards. The count makes sure that
    // the mixed input really reached the window.
    ASSERT_EQ(entries.size(), 6);
    window->startInitialCards(entries);
    QStringList cards;
    for (const ZQNStarCardView* card : window->cardContainerView()->cardArray())
        cards << QStringLiteral("%1:%2").arg(card->cardId()).arg(card->cardNumLabel()->text());
    // The count 1e300 does not fit an integer and is shown as 0, while "1" given as text is read
    // as 1. The ids 2 and "5" both end up as text.
    EXPECT_EQ(cards, (QStringList{"2:0", "5:1"}));
}

TEST_F(NativeWindowPanels, HelpPanelCardsStarsAndAlerts) {
    login(true);
    make(coursewareUrl("classroom_id=77&token=room-token"));
    ASSERT_TRUE(enterNativeRoom(Teacher, 1));
    // The panel is opened only when the problems are there, so it can be given the list the window
    // already holds.
    ASSERT_TRUE(TestSupport::waitFor([&] { return window->problems().size() == 2; }));

    // The help panel: once, with the problems kept; closing it lets go of the button.
    window->showHelp();
    window->showHelp();
    EXPECT_EQ(window->findChildren<ZQNHelpView*>().size(), 1);
    ZQNHelpView* help = window->helpView();
    ASSERT_TRUE(help);
    EXPECT_TRUE(window->topBar()->btnHelp()->selected());
    // Asking for the problems again with the panel open must not empty it. The check follows
    // without a wait, so it reads the list the panel already has.
    window->loadProblemsRequest();
    EXPECT_EQ(help->problems().size(), 2);
    help->dismiss();
    EXPECT_FALSE(window->topBar()->btnHelp()->selected());

    // Cards on the shelf, by their ids as the page gives them.
    window->startInitialCards(
        QJsonArray{QJsonObject{{"id", 2}, {"count", 3}}, QJsonObject{{"id", "5"}, {"count", "1"}}});
    // No card has the id 7 yet, so this call adds one and the shelf grows from two to three. The
    // id comes in as a number, but cards are looked up by text.
    window->refreshRecieveStarCardId(7, 4);
    ZQNCardContainerView* shelf = window->cardContainerView();
    EXPECT_EQ(shelf->cardArray().size(), 3);
    for (const char* id : {"2", "5", "7"})
        EXPECT_TRUE(shelf->cardView(QLatin1String(id))) << id;

    // A star flies into a tile and reports its end once.
    int landed = 0;
    window->conferStarTo(QRectF(1100, 84, 150, 113), [&landed] { ++landed; });
    auto* star = window->findChild<ZQMSendStarAniView*>();
    ASSERT_TRUE(star);
    EXPECT_EQ(star->geometry(), window->rect());
    // Setting the animation's time to 3000 ms brings it to its end at once, so the callback has
    // run when the next line reads the counter. A value of 2 would mean the end was reported
    // twice.
    star->animation()->setCurrentTime(3000);
    EXPECT_EQ(landed, 1);

    // A confirmation whose buttons do nothing further.
    window->showAlertWithTips("Stop?", {"OK"});
    const QList<QWidget*> presented = Presentation::presentedControllers(window.get());
    ASSERT_EQ(presented.size(), 1);
    auto* alert = qobject_cast<ZQMAlertController*>(presented.first());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->alertView()->message(), "Stop?");
    // The click goes through the real button. A confirmation shown this way must not end the
    // class, unlike the one shown on closing.
    QTest::mouseClick(alert->alertView()->buttons().first(), Qt::LeftButton);
    EXPECT_FALSE(window->hasExited());
}

// The query decides seats and disguise by exact text. "1v6" in small letters is not "1V6" and
// gives four seats, and mockSingle=true is not mockSingle=1. When roomType is given twice the
// first one counts, hence six seats in the last case.
TEST_F(NativeWindowPanels, OddSizesAndQueriesStillMakeAWindow) {
    login(false);
    struct Case {
        const char* query;
        QSize size;
        quint64 seats;
        bool disguise;
    };
    for (const Case& c :
         {Case{"", QSize(0, 0), 4, false}, Case{"roomType=1v6&mockSingle=true", QSize(10000, 100), 4, false},
          Case{"roomType=1V6&mockSingle=1&roomType=2", QSize(1440, 900), 6, true}}) {
        SCOPED_TRACE(c.query);
        // The pages are not waited for, because everything checked here is settled when the window
        // is made, even at a size of 0 by 0.
        make(coursewareUrl(c.query), c.size, false);
        EXPECT_EQ(window->classroomId(), "");
        EXPECT_EQ(window->classroomToken(), "");
        EXPECT_EQ(window->sTotalCount(), c.seats);
        EXPECT_EQ(window->isDisguise(), c.disguise);
        EXPECT_TRUE(window->pptWebView());
        // The window is destroyed while its page may still be loading, which has to work as well.
        window.reset();
    }
}

// Texts of the window at both roles, and what it looks like.
TEST_F(NativeWindowPanels, EveryTextFitsAtBothRoles) {
    struct Case {
        bool teacher;
        const char* query;
        QSize size;
        const char* grab;
    };
    // Both roles are needed because the tips and labels are worded by role, so a text that fits
    // for the teacher may be too long for the student.
    for (const Case& c : {Case{true, "classroom_id=77&token=room-token", QSize(1280, 800), "window_teacher"},
                          Case{false, "classroom_id=77&token=room-token", QSize(1280, 800), "window_student"},
                          Case{false, "classroom_id=77&token=room-token&mockSingle=1", QSize(1440, 900),
                               "window_mock_single"}}) {
        SCOPED_TRACE(c.grab);
        login(c.teacher);
        make(coursewareUrl(c.query), c.size);
        ASSERT_TRUE(enterNativeRoom(c.teacher ? Teacher : Student, c.teacher ? 1 : 2));
        // 754 s is 12 minutes and 34 seconds, which gives the clock four different digits to fit.
        // The tick after it puts the time into the label.
        classNow = ClassStart + 754 * 1000;
        timers.advance(1000);
        if (c.teacher)
            window->showMediaTips(true);
        // The top bar lays itself out again for the title a loop turn later.
        QCoreApplication::processEvents();
        // Each problem found is one line of the list, and all are printed together, so a single
        // run names every text that does not fit.
        const QStringList problems = TestSupport::textFitProblems(window.get());
        EXPECT_TRUE(problems.isEmpty()) << problems.join("\n").toStdString();
        TestSupport::saveGrab(window.get(), QLatin1String(c.grab));
        // The window goes before the next login, so no window of one role is left while the user
        // changes to the other.
        window.reset();
    }
}

} // namespace
