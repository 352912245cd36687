#include "LiveBusinessFixture.h"
#include "TestSupport.h"
#include "media/sdk/ZQLiveKitEvent.h"
#include "platform/notifications/ZQNotificationNames.h"
#include "web/events/classroom/media/ZQJSIndicateAudioEvent.h"

#include <QSignalSpy>
#include <QTest>

namespace {

using LiveBusiness = LiveBusinessFixture;

// The comparison is case-sensitive: only "TENCENT" selects type 2. Lower case, another name and an
// empty name all fall to type 1.
TEST_F(LiveBusiness, PicksTheAdapterByTheExactEngineName) {
    struct Case {
        const char* sdkType;
        quint64 expected;
    };
    for (const Case& c : {Case{"TENCENT", 2}, Case{"tencent", 1}, Case{"AGORA", 1}, Case{"", 1}}) {
        SCOPED_TRACE(c.sdkType);
        // The record of requested lines belongs to the fixture and outlasts the business, so it is
        // emptied to let the size check below see this case alone.
        lines.clear();
        make();
        business->userEnterRoom(roomInfo(
            1, 1, 1, {2},
            {{"videoLine", QJsonObject{{"appid", "app-1"}, {"sdkType", c.sdkType}, {"tencentSig", "sig"}}}}));
        ASSERT_EQ(lines.size(), 1);
        EXPECT_EQ(quint64(lines.last().sdkType), c.expected);
        EXPECT_EQ(business->zqLiveSDKType(), c.expected);
        EXPECT_EQ(lines.last().channelId, "chan-5");
        EXPECT_EQ(lines.last().myselfId, 1u);
        EXPECT_TRUE(kits.last()->calls.contains("loadLiveKit(app-1)"));
        // The cast turns the window into its delegate base, so that the address compared is the
        // one the adapter was given.
        EXPECT_EQ(kits.last()->delegateMath(), static_cast<ZQMAgoraDelegate*>(&window));
        business.reset();
    }
}

TEST_F(LiveBusiness, EnteringMakesATilePerParticipantAndReportsItOnce) {
    make();
    business->userEnterRoom(roomInfo(1, 1, 1, {2, 3}));
    EXPECT_EQ(room.classroom.channelId(), "chan-5");
    EXPECT_EQ(room.classroom.teacherId(), 1u);
    ASSERT_EQ(business->liveNodes().size(), 3);
    for (quint64 uid : {1, 2, 3}) {
        SCOPED_TRACE(uid);
        // Entered before anything else, no join yet: the first roster is the room as it was.
        EXPECT_EQ(tile(uid)->calls.mid(0, 3),
                  QStringList({"enterLiveRoom()", "classBegin(1)", "onStage(0,)"}));
        EXPECT_FALSE(tile(uid)->called("onJoined()"));
    }
    // The teacher takes index 0 and the students follow in roster order, which puts student 3 at
    // index 2.
    EXPECT_EQ(tile(1)->index, 0);
    EXPECT_EQ(tile(3)->index, 2);
    EXPECT_TRUE(tile(1)->called("configureStudents(2 3)"));
    // One report covers all three tiles. Everybody is false in it because no join event has
    // arrived yet.
    EXPECT_EQ(center->names(), QStringList({"clientOnlineUsers"}));
    EXPECT_EQ(sentParams("clientOnlineUsers"), QJsonObject({{"1", false}, {"2", false}, {"3", false}}));
    QStringList qos;
    for (const auto& entry : env.qos.entries())
        qos << entry.subEvent;
    EXPECT_TRUE(qos.contains("USER_ENTER_ROOM_SUCCESS"));

    // A second entry keeps the adapter and merges into the tiles.
    business->userEnterRoom(roomInfo(1, 1, 1, {2, 3, 4}));
    // Counts of things made, not of things present: still one adapter, and four tiles in all, so
    // users 1 to 3 kept theirs and only user 4 got a new one.
    EXPECT_EQ(kits.size(), 1);
    EXPECT_EQ(business->liveNodes().size(), 4);
    EXPECT_EQ(tiles.made.size(), 4);
}

TEST_F(LiveBusiness, MergesRosterChanges) {
    enterAsTeacher();
    // The tile is held here because the business drops it with the roster change, and its log is
    // read afterwards.
    const auto student3 = tile(3);

    // Student 3 leaves, 4 arrives: 3 leaves the media room, 4 joins at once.
    business->onRoomUserChanged(roomInfo(1, 1, 1, {2, 4}));
    EXPECT_TRUE(student3->called("leaveLiveRoom()"));
    EXPECT_FALSE(business->liveNode(3));
    ASSERT_TRUE(tile(4));
    // With 3 gone the order is 1, 2, 4, so the newcomer gets index 2 while student 2 stays at 1.
    EXPECT_EQ(tile(4)->index, 2);
    EXPECT_TRUE(tile(4)->called("onJoined()"));
    EXPECT_TRUE(tile(2)->called("adjustFIndex(1)"));
    EXPECT_EQ(center->names(), QStringList({"clientOnlineUsers"}));

    // The teacher in big mode is replaced: the new one opens big at the old frame.
    tile(1)->bigMode = true;
    tile(1)->frame = QRectF(30, 40, 640, 480);
    business->onRoomUserChanged(roomInfo(1, 1, 9, {2, 4}));
    ASSERT_TRUE(tile(9));
    EXPECT_FALSE(business->liveNode(1));
    const QStringList calls = tile(9)->calls;
    const qsizetype big = calls.indexOf("resetToBigMode()");
    ASSERT_GE(big, 0);
    // The order is part of the rule: the frame has to be forced right after the switch to big
    // mode.
    EXPECT_EQ(calls.indexOf("forceSetVideoFrame(30,40,640,480)"), big + 1);
    EXPECT_EQ(room.classroom.teacherId(), 9u);

    // A teacher who left from a small tile hands on its frame only.
    tile(9)->bigMode = false;
    tile(9)->frame = QRectF(5, 6, 70, 80);
    business->onRoomUserChanged(roomInfo(1, 1, 10, {2, 4}));
    EXPECT_FALSE(tile(10)->called("resetToBigMode()"));
    EXPECT_TRUE(tile(10)->called("forceSetVideoFrame(5,6,70,80)"));
}

TEST_F(LiveBusiness, EmptySeatsFollowTheLastUserUpToTheSeatCount) {
    make(4);
    // A real-time room with a teacher and two students: three users, four seats.
    business->userEnterRoom(roomInfo(1, 1, 1, {2, 3}, {{"isAutoClass", 1}}));
    const auto seats = tiles.emptySeats();
    // The teacher and two students hold indices 0 to 2, so the empty seats continue at 3 and 4.
    // Two students and two empty seats make up the four passed to make().
    ASSERT_EQ(seats.size(), 2);
    EXPECT_EQ(seats.at(0)->index, 3);
    EXPECT_EQ(seats.at(1)->index, 4);
    EXPECT_EQ(business->nullNodes().size(), 2);
    for (const auto& seat : seats)
        EXPECT_TRUE(seat->called("enterLiveRoom()"));
    // Not in the online report.
    EXPECT_EQ(sentParams("clientOnlineUsers").size(), 3);

    // A roster that needs none keeps the seats there are.
    business->onRoomUserChanged(roomInfo(1, 1, 1, {2, 3}));
    EXPECT_EQ(business->nullNodes().size(), 2);
}

TEST_F(LiveBusiness, AStudentNeverReportsWhoIsOnline) {
    env.login(2, ZQUserManager::Student);
    make();
    // Entry, a roster change and a join are the three occasions that make a teacher's machine
    // report; a student's must stay quiet on each of them.
    business->userEnterRoom(roomInfo(2, 2, 1, {2, 3}));
    business->onRoomUserChanged(roomInfo(2, 2, 1, {2}));
    business->onHanleLiveKitEvent(ZQLiveKitEvent(ZQLiveKitEvent::UserJoined, quint64(1)));
    EXPECT_TRUE(center->named("clientOnlineUsers").isEmpty());
}

TEST_F(LiveBusiness, AdapterEventsReachTilesAndPage) {
    // Each row gives an adapter event and its expected effects. A null pageEvent is a claim too:
    // the page must then receive nothing at all.
    struct Case {
        const char* name;
        ZQLiveKitEvent event;
        quint64 uid; // the tile that must see the call, 0 for none
        const char* tileCall;
        const char* pageEvent;
        const char* pageParams; // compared when given
    };
    const QList<Case> cases = {
        {"joined", ZQLiveKitEvent(5, quint64(2)), 2, "onJoined()", "clientOnlineUsers",
         R"({"1":false,"2":true,"3":false})"},
        {"offline", ZQLiveKitEvent(6, quint64(3)), 3, "onOffline()", "clientOnlineUsers", nullptr},
        {"video off", ZQLiveKitEvent(13, quint64(2)), 2, "onVideoMuted(1)", nullptr, nullptr},
        {"video on", ZQLiveKitEvent(14, quint64(3)), 3, "onVideoMuted(0)", nullptr, nullptr},
        {"nobody's tile", ZQLiveKitEvent(13, quint64(77)), 0, nullptr, nullptr, nullptr},
        {"mute change", ZQLiveKitEvent(16, QJsonObject{{"uid", 2}, {"mute", 1}}), 0, nullptr, "muteChange",
         R"({"userId":2,"mute":1})"},
        // The Tencent adapter hands the engine's text of the id.
        {"mute change by id text", ZQLiveKitEvent(16, QJsonObject{{"uid", "5000000007"}, {"mute", 0}}), 0,
         nullptr, "muteChange", R"({"userId":5000000007,"mute":0})"},
        {"camera error", ZQLiveKitEvent(17, QJsonObject{{"code", "1003"}, {"message", "no camera"}}), 0,
         nullptr, "cameraError", nullptr},
        {"connection up", ZQLiveKitEvent(18), 0, nullptr, "agoraNetworkQuality", R"({"isOnline":1})"},
        {"connection lost", ZQLiveKitEvent(19), 0, nullptr, "agoraNetworkQuality", R"({"isOnline":0})"},
        {"unknown", ZQLiveKitEvent(12, quint64(3)), 0, nullptr, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        enterAsTeacher();
        business->onHanleLiveKitEvent(c.event);
        if (c.uid) {
            EXPECT_TRUE(tile(c.uid)->called(c.tileCall)) << tile(c.uid)->calls.join(' ').toStdString();
        }
        // The complete list of names is compared, so an event that reached the page twice or
        // brought another along would fail.
        EXPECT_EQ(center->names(), c.pageEvent ? QStringList({c.pageEvent}) : QStringList());
        if (c.pageParams) {
            const QJsonObject params = sentParams(c.pageEvent);
            const QJsonObject expected = json(c.pageParams).toObject();
            // Only the keys named in the row are compared; further fields in the sent parameters
            // are allowed.
            for (auto it = expected.begin(); it != expected.end(); ++it)
                EXPECT_EQ(params.value(it.key()), it.value()) << it.key().toStdString();
        }
        business.reset();
    }
}

TEST_F(LiveBusiness, CameraErrorCarriesTheOwnUser) {
    enterAsTeacher();
    business->onHanleLiveKitEvent(ZQLiveKitEvent(17, QJsonObject{{"code", 1003}, {"message", "no camera"}}));
    const QJsonObject params = sentParams("cameraError");
    EXPECT_EQ(params.value("code").toInteger(), 1003);
    EXPECT_EQ(params.value("message").toString(), "no camera");
    // The event itself holds no user; the id 1 is added by the business from the logged-in user.
    EXPECT_EQ(params.value("uid").toInteger(), 1);
}

TEST_F(LiveBusiness, EveryTenthVolumeReportReachesThePageAndEveryOneTheTiles) {
    enterAsTeacher();
    // Wraps one speaker's volume in the event object that the adapter passes along, so each call
    // counts as one report.
    auto report = [this](quint64 uid, quint64 volume) {
        auto indicate = std::make_shared<ZQJSIndicateAudioEvent>();
        indicate->eventName = ZQJSIndicateAudioEvent::eventKey();
        ZQJSBridgeAudioIndicator indicator;
        indicator.uid = uid;
        indicator.volume = volume;
        indicate->indicators = {indicator};
        business->onHanleLiveKitEvent(ZQLiveKitEvent(10, QVariant::fromValue(ZQJSBridgeEventPtr(indicate))));
    };
    // The counter is the process's: bring it round to zero first.
    for (int i = 0; i < 10 && center->sent.isEmpty(); ++i)
        report(2, 1);
    ASSERT_EQ(center->sent.size(), 1);
    center->sent.clear();

    // Nine reports stay short of the next tenth, so the page gets nothing, while the tile sees
    // each one: the last volume is 10 + 8 = 18.
    for (int i = 0; i < 9; ++i)
        report(2, 10 + i);
    EXPECT_TRUE(center->sent.isEmpty());
    EXPECT_EQ(tile(2)->callsNamed("updateVolume").last(), "updateVolume(18)");
    // uid 0 is the own user.
    report(0, 55);
    EXPECT_EQ(center->names(), QStringList({"indicateAudio"}));
    EXPECT_EQ(tile(1)->callsNamed("updateVolume"), QStringList({"updateVolume(55)"}));
}

TEST_F(LiveBusiness, EachEntryFailureRejoinsOnceUnlessTheRoomIsLeft) {
    // The option sets the rejoin delay to 40, which is why nothing happens at 39 and the rejoin
    // comes with one more step.
    make(4, ZQLiveKitBusinessOptions{40});
    business->userEnterRoom(roomInfo(1, 1, 1, {2}));
    business->onHanleLiveKitEvent(ZQLiveKitEvent(4));
    business->onHanleLiveKitEvent(ZQLiveKitEvent(4));
    room.rejoinTimers.advance(39);
    EXPECT_EQ(tile(2)->callsNamed("enterLiveRoom").size(), 1);
    room.rejoinTimers.advance(1);
    // One call from the entry plus one for each of the two failures makes three. Advancing by
    // another 1000 adds none, so a rejoin does not repeat itself.
    EXPECT_EQ(tile(2)->callsNamed("enterLiveRoom").size(), 3);
    room.rejoinTimers.advance(1000);
    EXPECT_EQ(tile(2)->callsNamed("enterLiveRoom").size(), 3);

    business->onHanleLiveKitEvent(ZQLiveKitEvent(4));
    business->onHanleLiveKitEvent(ZQLiveKitEvent(4));
    // Leaving while two rejoins are pending must cancel them; otherwise the count would grow to
    // five and the user would be back in a room already left.
    business->leaveRoom();
    room.rejoinTimers.advance(1000);
    EXPECT_EQ(tile(2)->callsNamed("enterLiveRoom").size(), 3);
    EXPECT_TRUE(tile(2)->called("leaveLiveRoom()"));
    EXPECT_TRUE(business->zqLiveKit()); // leaving keeps the adapter
}

TEST_F(LiveBusiness, LeavingRecordsTheEngineLeaveAndExitingDropsEverything) {
    enterAsTeacher();
    RecordingNativeLiveKit* kit = kits.last();
    business->userExit();
    EXPECT_TRUE(kit->calls.contains("destroyLiveKit()"));
    // After the exit the getters must answer with null or an empty list rather than reach for the
    // adapter that is gone.
    EXPECT_FALSE(business->zqLiveKit());
    EXPECT_TRUE(business->liveNodes().isEmpty());
    EXPECT_FALSE(business->cpuUsage());
    EXPECT_TRUE(business->deviceListWithDeviceType(ZQDeviceItem::Microphone).isEmpty());
    // Later events find nothing.
    business->onHanleLiveKitEvent(ZQLiveKitEvent(5, quint64(2)));
    EXPECT_TRUE(center->named("clientOnlineUsers").size() <= 1);
}

TEST_F(LiveBusiness, AllStudentsRestrictedOnlyWhenEveryOnlineStudentIs) {
    struct Case {
        const char* name;
        bool online2, muted2, online3, muted3;
        bool expected;
    };
    // Offline students are left out of the judgement, so an unmuted one does not matter. With
    // nobody online the answer is false, although "all of none" would logically hold.
    for (const Case& c : {Case{"all online muted", true, true, true, true, true},
                          Case{"one online not muted", true, true, true, false, false},
                          Case{"offline one not muted", true, true, false, false, true},
                          Case{"nobody online", false, true, false, true, false}}) {
        SCOPED_TRACE(c.name);
        enterAsTeacher();
        tile(2)->signalOnline = c.online2;
        tile(2)->audioMuted = c.muted2;
        // Microphone and mouse get the same value, so a single expected result serves both checks.
        tile(2)->mouseProhibited = c.muted2;
        tile(3)->signalOnline = c.online3;
        tile(3)->audioMuted = c.muted3;
        tile(3)->mouseProhibited = c.muted3;
        // Posted by the teacher's student tiles.
        env.notifications.post(QLatin1String(ZQNotificationNames::StudentMicrophone));
        env.notifications.post(QLatin1String(ZQNotificationNames::StudentMouse));
        // The wait is for the effect of the mouse notification, which was posted second; the
        // microphone result is read right after it. value(0) yields an empty string if a call is
        // missing, so the comparison fails instead of the access.
        EXPECT_TRUE(
            TestSupport::waitFor([&] { return !tile(1)->callsNamed("allMousesProhabit").isEmpty(); }));
        EXPECT_EQ(tile(1)->callsNamed("allMicophoneMute").value(0),
                  QStringLiteral("allMicophoneMute(%1)").arg(int(c.expected)));
        EXPECT_EQ(tile(1)->callsNamed("allMousesProhabit").value(0),
                  QStringLiteral("allMousesProhabit(%1)").arg(int(c.expected)));
        business.reset();
    }
}

TEST_F(LiveBusiness, LayoutsRunOverTheTilesInSeatOrder) {
    enterAsTeacher();
    business->setActiveRegion(QRectF(0, 0, 800, 600));
    business->onAllStudentsOnStage(true);
    business->doubleClickToRefreshLayoutWithNode(business->liveNode(3));
    business->layoutSubNode(); // class begun: no grid
    // The log shows the tile ids in seat order, the region's width of 800 and the stage flag as 1,
    // then the double-clicked tile. The absence of a third entry proves that layoutSubNode() did
    // nothing.
    EXPECT_EQ(layouts.log, QStringList({"allActive(1 2 3;800;1)", "doubleClick(1 2 3;3)"}));
    EXPECT_TRUE(tile(2)->called("retrieveFrame()"));
}

} // namespace
