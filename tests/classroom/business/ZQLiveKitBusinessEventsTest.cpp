/*
 * Sends page events to the live business one by one and checks which tile, kit or window call each
 * produces. Most tests enter a room with teacher 1 and students 2 and 3, hand a decoded event
 * straight to its handler, and compare the recorded calls, whose text includes the arguments. The
 * first test instead registers the handlers on a real bridge to check their names and order. Flags
 * appear in the logs as 0 or 1. Tests that change the login do so before making the business,
 * except where the effect of a later role change is the point.
 */
#include "LiveBusinessFixture.h"
#include "TestSupport.h"
#include "web/bridge/ZQWebPage.h"
#include "web/bridge/ZQWebViewJavascriptBridge.h"
#include "web/events/classroom/audio/ZQJSMixAudioEvent.h"
#include "web/events/classroom/audio/ZQJSMuteRemoteAudioEvent.h"
#include "web/events/classroom/video/ZQCameraMoveStatusEvent.h"
#include "web/events/classroom/video/ZQJSMoveCameraEvent.h"
#include "web/events/classroom/video/ZQJSResetCameraEvent.h"
#include "web/events/classroom/video/ZQOnlineUserEvent.h"
#include "web/events/devices/selection/ZQJSMicrophoneListEvent.h"
#include "web/events/native/cards/ZQJSInitCardEvent.h"
#include "web/events/native/cards/ZQJSSendCardEvent.h"
#include "web/events/native/cards/ZQStageCountEvent.h"
#include "web/events/native/tiles/ZQDragToStageEvent.h"
#include "web/events/native/tiles/ZQJSLockVideoEvent.h"
#include "web/events/native/tiles/ZQJSStartClassEvent.h"
#include "web/events/native/tiles/ZQMJSClassRoomToClientEvent.h"

#include <QWebEngineProfile>

namespace {

using LiveBusinessEvents = LiveBusinessFixture;

constexpr quint64 BigId = 3000000000ull; // above 2^31

TEST_F(LiveBusinessEvents, TakesItsEventsInOrderLeavingRoomForSpeech) {
    // Made ready on a page's bridge, it registers the page's names in its order;
    // without speech services the speech event is not among them.
    QWebEngineProfile profile;
    // The profile is declared before the page, so it is destroyed after it, as the web engine
    // requires.
    ZQWebPage page(&profile);
    std::unique_ptr<ZQWebViewJavascriptBridge> bridge(
        ZQWebViewJavascriptBridge::bridgeForWebView(&page, TestSupport::platformPagesOnly()));
    // Uses an event center over the bridge in place of the recorder, and is declared last so that
    // it goes before the bridge it registers on.
    ZQLiveKitBusiness live(std::make_shared<ZQJSEventCenter>(bridge.get()), services());
    live.ready();
    // The whole list is compared, so a new event must be added here at the position where it is
    // registered.
    EXPECT_EQ(bridge->eventNames(), QStringList({"userStatusUpdated",
                                                 "camera",
                                                 "microphone",
                                                 "moveCamera",
                                                 "updateOnlineUserList",
                                                 "resizeCamera",
                                                 "resetCamera",
                                                 "audioPlay",
                                                 "mixAudio",
                                                 "setVolume",
                                                 "microphoneList",
                                                 "cameraList",
                                                 "selectCamera",
                                                 "selectMicrophone",
                                                 "muteRemoteAudio",
                                                 "playbackList",
                                                 "selectPlayback",
                                                 "downGrading",
                                                 "classroomToClient",
                                                 "classStart",
                                                 "sendCard",
                                                 "initCard",
                                                 "stageCount",
                                                 "dragUserToStage",
                                                 "cameraMoveStatus",
                                                 "multiAudio",
                                                 "videoAdjust",
                                                 "lockVideo"}));
}

// Cards 6 and 7 celebrate with 0 and card 2 with 1. An ordinary student sees a celebration even
// for another's card, while a disguised one sees it only when named. For the teacher, two entries
// still give a single celebration, with the value of card 2.
TEST_F(LiveBusinessEvents, SendCardCelebratesByWhoReceivesIt) {
    struct Case {
        const char* name;
        quint64 self; // the own user; 1 is the teacher
        bool disguise;
        const char* cards; // the event's data
        quint64 celebrating;
        const char* celebration; // none when nobody celebrates
    };
    const QList<Case> cases = {
        {"student, passive card", 2, false, R"([{"uid":2,"cardId":7,"totalPoint":3}])", 2,
         "celebrateForStar(0)"},
        {"student, positive card", 2, false, R"([{"uid":2,"cardId":2,"totalPoint":3}])", 2,
         "celebrateForStar(1)"},
        {"student, card for another", 2, false, R"([{"uid":3,"cardId":2,"totalPoint":3}])", 2,
         "celebrateForStar(1)"},
        {"disguised, not named", 2, true, R"([{"uid":3,"cardId":2,"totalPoint":3}])", 2, nullptr},
        {"disguised, named", 2, true, R"([{"uid":2,"cardId":6,"totalPoint":3}])", 2, "celebrateForStar(0)"},
        {"teacher", 1, false, R"([{"uid":2,"cardId":2,"totalPoint":3},{"uid":1,"cardId":7}])", 1,
         "celebrateForStar(1)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The login, the room's own user and its role must describe the same person, so all three
        // derive from self.
        env.login(c.self, c.self == 1 ? ZQUserManager::Teacher : ZQUserManager::Student);
        make();
        business->userEnterRoom(
            roomInfo(c.self, c.self == 1 ? 1 : 2, 1, {2, 3}, {{"isDisguise", c.disguise}}));
        business->handleZQJSSendCardEvent(event<ZQJSSendCardEvent>(QJsonObject{{"data", json(c.cards)}}));
        // The calls of all three tiles go into one list, so a second celebration on any of them
        // would fail the comparison.
        QStringList celebrations;
        for (quint64 uid : {1, 2, 3})
            celebrations << tile(uid)->callsNamed("celebrateForStar");
        EXPECT_EQ(celebrations, c.celebration ? QStringList({c.celebration}) : QStringList());
        // The teacher's own entry flips nothing.
        EXPECT_TRUE(tile(1)->callsNamed("flipCardBy").isEmpty());
        // Ends this business before the next case changes the login.
        business.reset();
    }
}

// Read as a signed 32-bit number, 3000000000 would become -1294967296 and match no tile. The id
// therefore has to stay 64 bits wide through decoding and lookup, whether it comes as a number or
// as text.
TEST_F(LiveBusinessEvents, CardsAndStageCountsReachIdsAbove32Bits) {
    env.login(BigId, ZQUserManager::Student);
    make();
    business->userEnterRoom(roomInfo(BigId, 2, 1, {BigId, 3}));
    // The entry with an unusable uid is passed over and the next one still counts. Card 2 with 5
    // points flips the tile, and the card list gives the window card 2 with count 4.
    business->handleZQJSSendCardEvent(event<ZQJSSendCardEvent>(
        QJsonObject{{"data", json(R"([{"uid":"nobody","cardId":2},{"uid":3000000000,"cardId":2,"totalPoint":5,
                          "cardList":[{"id":2,"count":4}]}])")}}));
    EXPECT_EQ(tile(BigId)->callsNamed("flipCardBy"), QStringList({"flipCardBy(2,5)"}));
    EXPECT_TRUE(window.calls.contains("refreshRecieveStarCardId(2,4)"));

    // The first entry has no uid and changes nothing. The other two show that both the uid and the
    // count may arrive as text.
    business->handleZQStageCountEvent(event<ZQStageCountEvent>(
        json(R"([{"stageCount":1},{"uid":"3000000000","stageCount":4},{"uid":3,"stageCount":"2"}])")));
    EXPECT_EQ(tile(BigId)->callsNamed("refreshStageCount"), QStringList({"refreshStageCount(4)"}));
    EXPECT_EQ(tile(3)->callsNamed("refreshStageCount"), QStringList({"refreshStageCount(2)"}));

    // A cardList that is not an array does not stop the points of its entry: 9 is applied, then
    // 10. Only the last entry brings cards to the window.
    business->handleZQJSInitCardEvent(event<ZQJSInitCardEvent>(
        json(R"([{"uid":3000000000,"totalPoint":9,"cardList":"none"},{"uid":3,"totalPoint":1,"cardList":[]},
                 {"uid":3000000000,"totalPoint":10,"cardList":[{"id":1,"count":2}]}])")));
    EXPECT_EQ(tile(BigId)->callsNamed("startInitialTotalPoint"),
              QStringList({"startInitialTotalPoint(9)", "startInitialTotalPoint(10)"}));
    // The keys appear as count, id because QJsonObject keeps them sorted, not in the order they
    // were sent.
    EXPECT_EQ(window.calls.filter("startInitialCards"),
              QStringList({R"(startInitialCards([{"count":2,"id":1}]))"}));
}

TEST_F(LiveBusinessEvents, MoveCameraPlacesOrResetsTheTile) {
    enterAsTeacher();
    // Width and height lose their fraction, 120.9 becoming 120 and 80.2 becoming 80, while y keeps
    // its 20.5.
    business->handleZQJSMoveCameraEvent(event<ZQJSMoveCameraEvent>(
        json(R"({"uid":2,"action":"moving","x":10,"y":20.5,"width":120.9,"height":80.2})")));
    // An "end" at x 0 sends the tile back to its own place, even though y is 20. The next event
    // ends at x 5 and is placed there instead.
    business->handleZQJSMoveCameraEvent(
        event<ZQJSMoveCameraEvent>(json(R"({"uid":3,"action":"end","x":0,"y":20,"width":120,"height":80})")));
    business->handleZQJSMoveCameraEvent(
        event<ZQJSMoveCameraEvent>(json(R"({"uid":1,"action":"end","x":5,"y":20,"width":120,"height":80})")));
    EXPECT_EQ(tile(2)->callsNamed("setVideoFrameBySignal"),
              QStringList({"setVideoFrameBySignal(10,20.5,120,80)"}));
    EXPECT_TRUE(tile(3)->called("resetVideoFrameBySignal()"));
    EXPECT_EQ(tile(1)->callsNamed("setVideoFrameBySignal"),
              QStringList({"setVideoFrameBySignal(5,20,120,80)"}));
}

TEST_F(LiveBusinessEvents, ResetCameraRestoresTheOwnEncoder) {
    enterAsTeacher();
    // With "all" set, the uid of 2 does not limit the reset: all three tiles go back. The encoder
    // is restored only for tile 1, the user's own.
    business->handleZQJSResetCameraEvent(event<ZQJSResetCameraEvent>(json(R"({"uid":2,"all":true})")));
    for (quint64 uid : {1, 2, 3})
        EXPECT_FALSE(tile(uid)->callsNamed("resetVideoFrameBySignal").isEmpty());
    EXPECT_TRUE(tile(1)->called("restoreVideoEncoderConfigration()"));
    EXPECT_FALSE(tile(2)->called("restoreVideoEncoderConfigration()"));
}

// Chat, the stage rule and the video lock act for a teacher and do nothing for a student.
// Comparing called() with the teacher flag checks both directions in one line.
TEST_F(LiveBusinessEvents, RoleRules) {
    const QJsonValue chat = json(R"({"actionType":7,"data":[{"content":"hi"}]})");
    const QJsonValue moveStatus = json(R"({"type":false,"msg":"wait"})");
    const QJsonValue lock = json(R"({"data":{"willScale":true}})");
    for (bool teacher : {true, false}) {
        SCOPED_TRACE(teacher ? "teacher" : "student");
        env.login(teacher ? 1 : 2, teacher ? ZQUserManager::Teacher : ZQUserManager::Student);
        // The window is shared by both rounds, so the teacher's message would otherwise still be
        // in the log during the student's round.
        window.calls.clear();
        make();
        business->userEnterRoom(roomInfo(teacher ? 1 : 2, teacher ? 1 : 2, 1, {2, 3}));
        business->handleZQMJSClassRoomToClientEvent(event<ZQMJSClassRoomToClientEvent>(chat));
        business->handleZQCameraMoveStatusEvent(event<ZQCameraMoveStatusEvent>(moveStatus));
        business->handleZQJSLockVideoEvent(event<ZQJSLockVideoEvent>(lock));
        EXPECT_EQ(window.calls,
                  teacher ? QStringList({R"(recieveRemoteMessages([{"content":"hi"}]))"}) : QStringList());
        // The event's type of false reaches the tile as 1, along with the message.
        EXPECT_EQ(tile(2)->called("onStage(1,wait)"), teacher);
        // The lock names no user, yet it reaches a student's tile.
        EXPECT_EQ(tile(3)->called("lockVideo(1,1)"), teacher);
        // Tiles made later take the stage rule.
        if (teacher) {
            // Student 4 joins after the stage event, so the business has to remember the rule and
            // apply it to a new tile.
            business->onRoomUserChanged(roomInfo(1, 1, 1, {2, 3, 4}));
            EXPECT_TRUE(tile(4)->called("onStage(1,wait)"));
        }
        business.reset();
    }
}

TEST_F(LiveBusinessEvents, PermissionChangesRefreshTheTeachersAllFlags) {
    enterAsTeacher();
    // Action 1 changes microphones. Both true and 1 count as muted, and an entry without a uid or
    // with the unknown user 77 is ignored. With students 2 and 3 both muted, the teacher's tile
    // gets the "all" flag once for the whole batch, not once per entry.
    business->handleZQMJSClassRoomToClientEvent(event<ZQMJSClassRoomToClientEvent>(
        json(R"({"actionType":1,"data":[{"uid":"2","mute":true},{"uid":3,"mute":1},
                                                     {"mute":true},{"uid":77,"mute":true}]})")));
    EXPECT_TRUE(tile(2)->called("micophoneStateChanged(1)"));
    EXPECT_TRUE(tile(3)->called("micophoneStateChanged(1)"));
    EXPECT_EQ(tile(1)->callsNamed("allMicophoneMute"), QStringList({"allMicophoneMute(1)"}));

    // Action 2 changes cameras, so the microphone flag is not sent again and its count stays at 1.
    business->handleZQMJSClassRoomToClientEvent(
        event<ZQMJSClassRoomToClientEvent>(json(R"({"actionType":2,"data":[{"uid":2,"mute":false}]})")));
    EXPECT_TRUE(tile(2)->called("cameraStateChanged(0)"));
    EXPECT_EQ(tile(1)->callsNamed("allMicophoneMute").size(), 1);
}

TEST_F(LiveBusinessEvents, ClassStartSwitchesTheBeforeClassGrid) {
    enterAsTeacher();
    // The region is set before any layout because its width, 640, is part of each log entry.
    business->setActiveRegion(QRectF(0, 0, 640, 480));
    business->handleZQJSStartClassEvent(event<ZQJSStartClassEvent>(json(R"({"isStart":false})")));
    EXPECT_FALSE(business->hasStartClass());
    EXPECT_TRUE(tile(2)->called("classBegin(0)"));
    business->layoutSubNode();
    business->handleZQJSStartClassEvent(event<ZQJSStartClassEvent>(json(R"({"isStart":true})")));
    business->layoutSubNode();
    // Two entries for the whole sequence: one layout before the start and one after, both a grid
    // of the same three tiles.
    EXPECT_EQ(layouts.log, QStringList({"grid(1 2 3;640)", "grid(1 2 3;640)"}));
    EXPECT_EQ(tile(2)->callsNamed("classBegin").last(), "classBegin(1)");
}

TEST_F(LiveBusinessEvents, OfflineDraggedParticipantEndsTheDrag) {
    enterAsTeacher();
    // The window reports that user 3 is being dragged, with the frame where the drag stands.
    window.drag = ZQMOfflineUserFrame{3, QRectF(50, 60, 200, 150)};
    // Both students go offline, but only the dragged one ends a drag, so a single moveCamera is
    // sent.
    business->handleZQOnlineUserEvent(
        event<ZQOnlineUserEvent>(json(R"([{"uid":2,"online":false},{"uid":3,"online":false}])")));
    ASSERT_EQ(center->named("moveCamera").size(), 1);
    const QJsonObject params = sentParams("moveCamera");
    // The position and size come from the drag frame: x is 50 and owidth its width of 200. Role 2
    // is the student's.
    EXPECT_EQ(params.value("action").toString(), "end");
    EXPECT_EQ(params.value("uid").toInteger(), 3);
    EXPECT_EQ(params.value("x").toDouble(), 50);
    EXPECT_EQ(params.value("owidth").toDouble(), 200);
    EXPECT_EQ(params.value("role").toInteger(), 2);
    EXPECT_TRUE(tile(3)->called("updateOnlineStatus(0)"));
}

TEST_F(LiveBusinessEvents, LessonAudio) {
    enterAsTeacher();
    // Stays valid as long as the business made by enterAsTeacher() keeps its kit.
    RecordingNativeLiveKit& kit = *kits.last();
    // The tool menu's switch decides, and the cache is asked only while it is local.
    room.audioCache().cached.insert("http://a/kept.mp3", "/cache/kept.mp3");
    const struct {
        bool local;
        const char* src;
        const char* played;
        QStringList downloads;
    } cases[] = {
        {true, "http://a/kept.mp3", "/cache/kept.mp3", {}},
        {true, "http://a/b.mp3", "http://a/b.mp3", {"http://a/b.mp3"}},
        {false, "http://a/kept.mp3", "http://a/kept.mp3", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.src);
        room.audioPlaySwitch.setIsPlayLocation(c.local);
        // Clears only the record of downloads; the cached file stays for the next case.
        room.audioCache().downloads.clear();
        kit.calls.clear();
        // The time of 1.5 seconds reaches the kit as 1500 milliseconds, and an isRemotePlay of
        // false shows as 1 in the second argument.
        business->handleZQJSMixAudioEvent(event<ZQJSMixAudioEvent>(
            QJsonObject{{"src", c.src}, {"action", "play"}, {"time", 1.5}, {"isRemotePlay", false}}));
        // An unknown action must add no call, which is why the comparison below expects exactly
        // one.
        business->handleZQJSMixAudioEvent(event<ZQJSMixAudioEvent>(json(R"({"action":"rewind"})")));
        EXPECT_EQ(kit.calls, QStringList({QStringLiteral("audioPlayMixing(%1,1,1500)").arg(c.played)}));
        EXPECT_EQ(room.audioCache().downloads, c.downloads);
    }

    // Only the login changes; the business and its room stay as entered by the teacher. The
    // silence that follows shows that the role is looked up when the event arrives, not remembered
    // from entry.
    env.login(1, ZQUserManager::Student);
    kit.calls.clear();
    business->handleZQJSMixAudioEvent(
        event<ZQJSMixAudioEvent>(json(R"({"src":"x","action":"play","time":1,"isRemotePlay":true})")));
    EXPECT_TRUE(kit.calls.isEmpty());
}

TEST_F(LiveBusinessEvents, DeviceListsAnswerAsJsonTextAndOthersNotAtAll) {
    enterAsTeacher();
    RecordingNativeLiveKit& kit = *kits.last();
    ZQDeviceItem first;
    first.deviceType = ZQDeviceItem::Microphone;
    first.deviceId = "m1";
    first.deviceName = "Mic One";
    // Copied so that both devices have the microphone type, then given its own id and name.
    ZQDeviceItem second = first;
    second.deviceId = "m2";
    second.deviceName = "Mic Two";
    kit.devices.insert(ZQDeviceItem::Microphone, QList<ZQDeviceItem>{first, second});

    QList<QJsonValue> replies;
    auto list = event<ZQJSMicrophoneListEvent>(QJsonObject());
    // The same list also collects the replies of the mute event below, where its unchanged size
    // proves that no answer was sent.
    list->handler = [&](const QJsonValue& reply) { replies << reply; };
    business->handleZQJSMicrophoneListEvent(list);
    ASSERT_EQ(replies.size(), 1);
    // The reply holds the list as JSON text, not as an array. Parsing it again keeps the
    // comparison free of spacing and key order.
    EXPECT_EQ(json(replies.first().toObject().value("data").toString().toUtf8().constData()),
              json(R"([{"deviceId":"m1","name":"Mic One"},{"deviceId":"m2","name":"Mic Two"}])"));
    EXPECT_EQ(business->deviceListWithDeviceType(ZQDeviceItem::Microphone).size(), 2);

    // Only "close" mutes; another word, here "x", counts as not muted.
    auto mute =
        event<ZQJSMuteRemoteAudioEvent>(json(R"([{"uid":"2","mute":"close"},{"uid":"3","mute":"x"}])"));
    mute->handler = [&](const QJsonValue& reply) { replies << reply; };
    business->handleZQJSMuteRemoteAudioEvent(mute);
    EXPECT_EQ(replies.size(), 1);
    EXPECT_TRUE(tile(2)->called("muteAudio(1)"));
    EXPECT_TRUE(tile(3)->called("muteAudio(0)"));
}

TEST_F(LiveBusinessEvents, VideoCategoryGivesTheLastFailure) {
    enterAsTeacher();
    EXPECT_EQ(business->changeVideoCategory(1), 0);
    // The failure of tile 2 must survive the success of the others, and must not keep them from
    // being called: all three have received category 2.
    tile(2)->categoryResult = -3;
    EXPECT_EQ(business->changeVideoCategory(2), -3);
    for (quint64 uid : {1, 2, 3})
        EXPECT_EQ(tile(uid)->callsNamed("changeVideoCategory").last(), "changeVideoCategory(2)");
}

TEST_F(LiveBusinessEvents, DragToStageShrinksEveryOtherBigTile) {
    enterAsTeacher();
    // Two tiles are big at once, and only the one that is not dragged is put back.
    tile(1)->bigMode = true;
    tile(3)->bigMode = true;
    business->handleZQDragToStageEvent(event<ZQDragToStageEvent>(json(R"({"uid":3})")));
    EXPECT_TRUE(tile(1)->called("resetVideoFrame()"));
    EXPECT_FALSE(tile(3)->called("resetVideoFrame()"));
}

} // namespace
