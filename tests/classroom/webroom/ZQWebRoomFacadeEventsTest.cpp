// The web-room facade's page actions and media events: adapter codes to page
// events, the volume counter, the rejoin, courseware audio and the volume by
// role, device lists, and the teacher's tile drags on a clock the test sets.
#include "TestSupport.h"
#include "WebRoomFixture.h"
#include "media/nodes/ZQLiveNode.h"
#include "media/sdk/ZQLiveSDKError.h"
#include "media/sdk/ZQLiveSDKMicrophoneError.h"
#include "web/events/classroom/audio/ZQJSMixAudioEvent.h"
#include "web/events/classroom/audio/ZQJSMultiAudioEvent.h"
#include "web/events/classroom/audio/ZQJSSetVoumeEvent.h"
#include "web/events/classroom/media/ZQJSIndicateAudioEvent.h"
#include "web/events/classroom/video/ZQJSMoveCameraEvent.h"
#include "web/events/classroom/video/ZQOnlineUserEvent.h"
#include "web/events/devices/selection/ZQJSCameraListEvent.h"
#include "web/events/devices/selection/ZQJSPlaybackListEvent.h"
#include "web/events/devices/selection/ZQJSSelectMicrophoneEvent.h"

#include <QJsonDocument>
#include <QTest>

namespace {

// Encoding writes the event's fields back into its params, so this changes the event it is given.
QJsonObject encoded(const ZQJSBridgeEventPtr& event) {
    event->encodeParams();
    return event->params.toObject();
}

class WebRoomEvents : public WebRoomFixture {};

TEST_F(WebRoomEvents, AdapterCodesBecomePageEvents) {
    enterAsTeacher();
    // Saved before the cases run, because the quality report of code 15 has to turn this state
    // into isLowVideo 1.
    room.classroom.saveCaptureState(false); // the teacher's own video was low
    auto pageEvent = std::make_shared<ZQJSIndicateAudioEvent>();
    pageEvent->eventName = "forwarded";
    struct Case {
        quint64 code;
        QVariant payload;
        const char* name; // "" for nothing
        QJsonObject fields;
    };
    // The rows run in order on one facade, so each starts from the state the earlier ones left.
    // Code 5 puts user 2 online and the next row's code 6 takes the user offline again. The
    // unknown user 99 changes nobody's state, yet the full list of users is still sent.
    const Case cases[] = {
        {5, QVariant::fromValue(quint64(2)), "clientOnlineUsers", {{"1", false}, {"2", true}, {"3", false}}},
        {6, QVariant::fromValue(quint64(2)), "clientOnlineUsers", {{"1", false}, {"2", false}, {"3", false}}},
        {6,
         QVariant::fromValue(quint64(99)),
         "clientOnlineUsers",
         {{"1", false}, {"2", false}, {"3", false}}},
        {7, QVariant::fromValue<ZQJSBridgeEventPtr>(pageEvent), "forwarded", {}},
        {8,
         QVariant::fromValue(ZQLiveSDKError{1501, "camera", "no camera"}),
         "error",
         {{"type", "camera"}, {"code", 1501}, {"message", "no camera"}}},
        {9,
         QVariant::fromValue(ZQLiveSDKMicrophoneError{1018, "silent"}),
         "microphoneError",
         {{"code", 1018}, {"message", "silent"}, {"uid", 1}}},
        {13, QVariant::fromValue(quint64(3)), "", {}},
        {14, QVariant::fromValue(quint64(3)), "", {}},
        {15,
         QJsonObject{{"network", QJsonObject{{"1", 2}}}, {"cpu", QJsonArray{30}}, {"mem", QJsonArray{40}}},
         "classroomSystemQuality",
         {{"network", QJsonObject{{"1", 2}}},
          {"cpu", QJsonArray{30}},
          {"mem", QJsonArray{40}},
          {"isLowVideo", 1},
          {"isOldDevice", 0}}},
        {16, QJsonObject{{"uid", 2}, {"mute", 1}}, "muteChange", {{"userId", 2}, {"mute", 1}}},
        // The Tencent adapter hands the engine's text of the id.
        {16,
         QJsonObject{{"uid", "5000000007"}, {"mute", 0}},
         "muteChange",
         {{"userId", 5000000007.0}, {"mute", 0}}},
        {17,
         QJsonObject{{"code", 12}, {"message", "busy"}},
         "cameraError",
         {{"code", 12}, {"message", "busy"}, {"uid", 1}}},
        {18, {}, "agoraNetworkQuality", {{"isOnline", 1}}},
        {19, {}, "agoraNetworkQuality", {{"isOnline", 0}}},
        {1, {}, "", {}},
        {2, {}, "", {}},
        {3, {}, "", {}},
        {11, {}, "", {}},
        {12, QVariant::fromValue(quint64(3)), "", {}},
        {99, QVariant::fromValue(quint64(3)), "", {}},
        // Payloads of the wrong kind change nothing.
        {5, QJsonObject{{"uid", 2}}, "", {}},
        {13, QString("two"), "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        facade->onHanleLiveKitEvent(ZQLiveKitEvent(c.code, c.payload));
        // Taking the events empties the list, so an event left by one row cannot be counted for
        // the next.
        const QList<ZQJSBridgeEventPtr> events = takePageEvents();
        if (QByteArray(c.name).isEmpty()) {
            EXPECT_TRUE(events.isEmpty());
            continue;
        }
        ASSERT_EQ(events.size(), 1);
        EXPECT_EQ(events[0]->eventName, c.name);
        const QJsonObject params = encoded(events[0]);
        // Compares the fields a row names and no others, so an event may carry more than the table
        // shows.
        for (auto it = c.fields.begin(); it != c.fields.end(); ++it)
            EXPECT_EQ(params.value(it.key()), it.value()) << it.key().toStdString();
    }
    // Video off and on reached the node.
    EXPECT_FALSE(static_cast<ZQLiveNode*>(facade->liveNodeOfUid(3).get())->isVideoMuted());
    // A valid code 13 on its own shows that the node does react, so the false above was not just a
    // flag nobody touches.
    facade->onHanleLiveKitEvent(ZQLiveKitEvent(13, QVariant::fromValue(quint64(3))));
    EXPECT_TRUE(static_cast<ZQLiveNode*>(facade->liveNodeOfUid(3).get())->isVideoMuted());
}

// One counter for the process: whatever other rooms reported before, exactly
// every tenth report reaches a page, across rooms.
TEST_F(WebRoomEvents, EveryTenthVolumeReportReachesThePage) {
    auto report = [] {
        auto indicate = std::make_shared<ZQJSIndicateAudioEvent>();
        // The event gets its name here because the test recognises a forwarded report by it.
        indicate->eventName = ZQJSIndicateAudioEvent::eventKey();
        return ZQLiveKitEvent(ZQLiveKitEvent::AudioVolume, QVariant::fromValue<ZQJSBridgeEventPtr>(indicate));
    };
    enterAsTeacher();
    int sent = 0;
    // Where the counter stands is unknown, since earlier tests may have moved it. If it stood at
    // 3, the seventh report sent here gets through. The names are taken before the count is
    // checked, so even an event from the tenth report is drained and cannot spoil the checks
    // below.
    while (takeNames().isEmpty() && sent < 10) {
        facade->onHanleLiveKitEvent(report());
        ++sent;
    }
    ASSERT_LE(sent, 10);
    // The counter has just passed a report on, so nine more must stay silent and the tenth must
    // appear.
    for (int i = 0; i < 9; ++i)
        facade->onHanleLiveKitEvent(report());
    EXPECT_TRUE(takeNames().isEmpty());
    facade->onHanleLiveKitEvent(report());
    EXPECT_EQ(takeNames(), QStringList{"indicateAudio"});
    // Leaves the counter at 4 when the room is replaced. The new room adds 5 silent reports, which
    // makes 9, and its sixth is the tenth overall. A counter kept in each facade would still be
    // silent at that point.
    for (int i = 0; i < 4; ++i)
        facade->onHanleLiveKitEvent(report());
    // Another room goes on counting.
    enterAsTeacher();
    for (int i = 0; i < 5; ++i)
        facade->onHanleLiveKitEvent(report());
    EXPECT_TRUE(takeNames().isEmpty());
    facade->onHanleLiveKitEvent(report());
    EXPECT_EQ(takeNames(), QStringList{"indicateAudio"});
}

TEST_F(WebRoomEvents, AFailedEntryRejoinsLaterUnlessTheRoomIsLeft) {
    EXPECT_EQ(ZQWebRoomOptions{}.rejoinDelayMs, 10000);
    // The first option is the rejoin delay, 50 ms here in place of the default checked above.
    enterAsTeacher({50, 0.5});
    kit().takeCalls();
    facade->onHanleLiveKitEvent(ZQLiveKitEvent(ZQLiveKitEvent::JoinFailed));
    EXPECT_TRUE(kit().calls.isEmpty());
    // Time passes on these timers only when the test advances them. At 49 ms nothing may happen,
    // and one more millisecond completes the delay.
    room.rejoinTimers.advance(49);
    EXPECT_TRUE(kit().calls.isEmpty());
    room.rejoinTimers.advance(1);
    ASSERT_TRUE(kit().calls.contains("joinLiveChannel(1)"));
    // A rejoin has to do more than join the channel: the remote user's canvas must be set up again
    // as well.
    EXPECT_TRUE(kit().calls.contains("setupRemoteCanvas(canvas,2)"));

    kit().takeCalls();
    facade->onHanleLiveKitEvent(ZQLiveKitEvent(ZQLiveKitEvent::JoinFailed));
    // Leaving while a rejoin is pending must cancel it. The calls that leaving makes are taken
    // right after, so the check below sees only what the timers cause.
    facade->leaveRoom();
    kit().takeCalls();
    // Far beyond the 50 ms delay, so a rejoin that was still scheduled would have fired by now.
    room.rejoinTimers.advance(10000);
    EXPECT_TRUE(kit().calls.filter("join").isEmpty());
    // An empty queue shows that the rejoin was really withdrawn and did not just fire without
    // joining.
    EXPECT_EQ(room.rejoinTimers.pending(), 0);
}

TEST_F(WebRoomEvents, CoursewareAudioAndVolumeByRole) {
    struct Case {
        const char* name;
        ZQUserManager::UserType loggedIn;
        // The role the page gives in the enter event. It is set apart from the login type, so a
        // row can combine a teacher's login with role 3.
        qint64 ownRole;
        ZQJSBridgeEventPtr event;
        QStringList calls;
    };
    auto mix = [](const QJsonObject& params) { return event<ZQJSMixAudioEvent>(params); };
    auto multi = [](const QJsonObject& params) { return event<ZQJSMultiAudioEvent>(params); };
    const auto T = ZQUserManager::Teacher;
    const auto S = ZQUserManager::Student;
    // Expected calls are compared whole, so an empty list means the adapter was not touched. In
    // audioPlayMixing the second argument is 1 for local play and 0 for a remote one, and the
    // third is the start in milliseconds, cut to a whole number: 1.2345 s gives 1234. A missing or
    // negative time gives 0. Only the row with role 2 and the user's own id changes the volume.
    const Case cases[] = {
        {"mix play at 1.2345 s",
         T,
         1,
         mix({{"action", "play"}, {"src", "http://a/1.mp3"}, {"time", 1.2345}}),
         {"audioPlayMixing(http://a/1.mp3,1,1234)"}},
        {"a teacher's remote mix is published",
         T,
         1,
         mix({{"action", "play"}, {"src", "http://a/1.mp3"}, {"time", 2}, {"isRemotePlay", true}}),
         {"audioPlayMixing(http://a/1.mp3,0,2000)"}},
        {"a student's remote mix is ignored",
         S,
         2,
         mix({{"action", "play"}, {"src", "http://a/1.mp3"}, {"isRemotePlay", true}}),
         {}},
        {"a student's local mix plays",
         S,
         2,
         mix({{"action", "play"}, {"src", "http://a/1.mp3"}}),
         {"audioPlayMixing(http://a/1.mp3,1,0)"}},
        {"a bad time starts at 0",
         T,
         1,
         mix({{"action", "play"}, {"src", "s"}, {"time", -3}}),
         {"audioPlayMixing(s,1,0)"}},
        {"mix pause", T, 1, mix({{"action", "pause"}}), {"pasueMix()"}},
        {"mix stop", T, 1, mix({{"action", "stop"}}), {"stopMix()"}},
        {"mix unknown action", T, 1, mix({{"action", "rewind"}}), {}},
        {"effect play",
         T,
         1,
         multi({{"action", "play"}, {"src", "e.mp3"}, {"audio_id", 4}, {"loop", 2}, {"isRemotePlay", true}}),
         {"playEffect(4,e.mp3,2,1)"}},
        {"a student's remote effect is ignored",
         S,
         2,
         multi({{"action", "play"}, {"src", "e.mp3"}, {"audio_id", 4}, {"isRemotePlay", true}}),
         {}},
        {"effect stop", T, 1, multi({{"action", "stop"}, {"audio_id", 4}}), {"stopEffect(4)"}},
        {"effect stop 0 stops all", T, 1, multi({{"action", "stop"}, {"audio_id", 0}}), {"stopAllEffects()"}},
        {"effect without action", T, 1, multi({{"audio_id", 4}}), {}},
        {"a student sets the own volume",
         S,
         2,
         event<ZQJSSetVoumeEvent>(QJsonObject{{"uid", 1}, {"volume", 80}}),
         {"changeVolumeLevel(80)"}},
        {"not another user's", S, 2, event<ZQJSSetVoumeEvent>(QJsonObject{{"uid", 2}, {"volume", 80}}), {}},
        {"not a teacher's", T, 1, event<ZQJSSetVoumeEvent>(QJsonObject{{"uid", 1}, {"volume", 80}}), {}},
        {"not support staff's", T, 3, event<ZQJSSetVoumeEvent>(QJsonObject{{"uid", 1}, {"volume", 80}}), {}},
    };
    // With local play off, the address in the event has to reach the adapter unchanged, so the
    // rows do not depend on what the cache holds.
    room.audioPlaySwitch.setIsPlayLocation(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row logs in before it builds its room, so the facade never starts under the
        // previous row's user type.
        env.login(1, c.loggedIn);
        make();
        facade->handleEnterRoomEvent(*event<ZQJSEnterRoomEvent>(enterParams(1, quint64(c.ownRole), {})));
        // Entering makes calls of its own. Taking them here leaves just those caused by the row's
        // event.
        kit().takeCalls();
        facade->handleRoomEvent(c.event);
        EXPECT_EQ(kit().calls, c.calls);
        // Ends this room before the next row changes the logged-in user underneath it.
        facade.reset();
    }
}

// The tool menu's switch decides where courseware audio plays from, and the
// cache is asked only while it is local.
TEST_F(WebRoomEvents, CoursewareAudioFollowsTheAudioSwitch) {
    // Maps the address the page uses to the path of the stored copy.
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
    env.login(1, ZQUserManager::Teacher);
    // One room serves all the rows, so the switch has to be read at every play and not just once
    // when the room is made.
    make();
    facade->handleEnterRoomEvent(*event<ZQJSEnterRoomEvent>(enterParams(1, 1, {})));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.src);
        room.audioPlaySwitch.setIsPlayLocation(c.local);
        // Downloads would otherwise add up, and the second row's request would show in the third,
        // which expects none.
        room.audioCache().downloads.clear();
        kit().takeCalls();
        facade->handleRoomEvent(event<ZQJSMixAudioEvent>(QJsonObject{{"action", "play"}, {"src", c.src}}));
        EXPECT_EQ(kit().calls, QStringList{QStringLiteral("audioPlayMixing(%1,1,0)").arg(c.played)});
        EXPECT_EQ(room.audioCache().downloads, c.downloads);
    }
}

TEST_F(WebRoomEvents, DeviceListsAnswerJsonTextAndSelectionsGoToTheAdapter) {
    // The handler writes to a local variable through a reference, so the answer has to arrive
    // before handleRoomEvent() returns. Without an answer the result would be undefined, which
    // differs from the text "[]" of an empty list.
    auto ask = [this](const ZQJSBridgeEventPtr& list) {
        QJsonObject reply;
        list->handler = [&reply](const QJsonValue& value) { reply = value.toObject(); };
        facade->handleRoomEvent(list);
        return reply.value("data");
    };
    make();
    // The room is made but not entered, so there is no adapter to ask. The page must still get an
    // answer, or it would wait for its list.
    EXPECT_EQ(ask(std::make_shared<ZQJSCameraListEvent>()), QJsonValue("[]")) << "no adapter yet";
    enterAsTeacher();
    kit().devices.insert(ZQDeviceItem::Camera, QList<ZQDeviceItem>{{"cam-1", "Front", ZQDeviceItem::Camera},
                                                                   {"cam-2", "Back", ZQDeviceItem::Camera}});
    // The data is JSON text inside a string and not an array. QJsonObject keeps its keys sorted,
    // so deviceId comes before name and the exact text can be compared.
    EXPECT_EQ(ask(std::make_shared<ZQJSCameraListEvent>()),
              QJsonValue(R"([{"deviceId":"cam-1","name":"Front"},{"deviceId":"cam-2","name":"Back"}])"));
    EXPECT_EQ(ask(std::make_shared<ZQJSPlaybackListEvent>()), QJsonValue("[]")) << "the adapter has none";
    // The microphone has to be listed before it is selected, because a selection is checked
    // against the adapter's list.
    kit().devices.insert(ZQDeviceItem::Microphone,
                         QList<ZQDeviceItem>{{"mic-3", "Desk", ZQDeviceItem::Microphone}});
    kit().takeCalls();
    facade->handleRoomEvent(event<ZQJSSelectMicrophoneEvent>(QJsonObject{{"deviceId", "mic-3"}}));
    EXPECT_EQ(kit().calls.filter("setSelectedDevice"), QStringList{"setSelectedDevice(1,mic-3)"});
    // A device the adapter does not list is not handed to it, and the page hears so.
    kit().takeCalls();
    const auto unknown = event<ZQJSSelectMicrophoneEvent>(QJsonObject{{"deviceId", "mic-9"}});
    QJsonObject refusal;
    // Set before the event is handled, since the refusal is read straight after the call.
    unknown->handler = [&refusal](const QJsonValue& value) { refusal = value.toObject(); };
    facade->handleRoomEvent(unknown);
    EXPECT_TRUE(kit().calls.filter("setSelectedDevice").isEmpty());
    EXPECT_EQ(refusal.value("code"), QJsonValue(-1));
    facade->destroyRoom({});
    // Destroying the room leaves the facade usable: the two cameras are no longer reported, but
    // the request is still answered.
    EXPECT_EQ(ask(std::make_shared<ZQJSCameraListEvent>()), QJsonValue("[]")) << "destroyed";
}

// The teacher drags tiles; the clock is the test's.
class TileDrags : public WebRoomFixture {
protected:
    // One reported step of a drag. Action 0 is the start, 1 a move on the way and 2 the end.
    struct Move {
        qint64 action;
        quint64 uid;
        QRectF frame;
        quint64 role;
    };
    // Takes everything handed on so far and keeps the drag reports, so other page events are lost
    // with the call. Some tests call it just to discard what came before.
    QList<Move> moves() {
        QList<Move> list;
        for (const ZQJSBridgeEventPtr& page : takePageEvents()) {
            const auto move = std::dynamic_pointer_cast<ZQJSMoveCameraEvent>(page);
            if (move)
                list.append({move->moveAction(), move->uid,
                             QRectF(move->x, move->y, move->width, move->height), move->role});
        }
        return list;
    }
    // Empties the list just as moves() does, so a test can use one or the other for the same
    // stretch of a drag, not both.
    QList<qint64> actions() {
        QList<qint64> list;
        for (const Move& move : moves())
            list << move.action;
        return list;
    }
    void begin(ZQVideoView* view) { facade->videoViewTouchesBeganPoint(view, {}); }
    // Stands in for the mouse. The clock goes forward and the tile is moved before the facade is
    // told, because the facade then judges the elapsed time and reports the tile's frame as it
    // stands.
    void moveBy(ZQVideoView* view, double seconds, QPoint by = {10, 0}) {
        room.seconds += seconds;
        view->move(view->pos() + by);
        facade->videoViewTouchesMovePoint(view, {});
    }
    void end(ZQVideoView* view) { facade->videoViewTouchesEndPoint(view, {}); }
    void offline(quint64 uid) {
        facade->handleRoomEvent(
            event<ZQOnlineUserEvent>(QJsonArray{QJsonObject{{"uid", qint64(uid)}, {"online", false}}}));
    }
};

TEST_F(TileDrags, AShortDragSendsItsStartAndEndOnly) {
    enterAsTeacher();
    ZQVideoView* view = viewOf(1);
    begin(view);
    moveBy(view, 0.25);
    moveBy(view, 0.25); // 0.5 s since the start: not more than the interval
    end(view);
    // Neither move was reported, yet the end must carry the final position, or the page would
    // leave the tile where the drag began.
    const QList<Move> list = moves();
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].action, 0);
    EXPECT_EQ(list[1].action, 2);
    EXPECT_EQ(list[0].role, 1u) << "the own tile";
    // 70 % of the first student's origin size (200 x 150), around the tile's centre (160, 120).
    const QRectF shrunk(QRectF(90, 67.5, 140, 105).toRect());
    EXPECT_EQ(list[0].frame, shrunk);
    // Two moves of 10 pixels each, with the shrunken size kept to the end.
    EXPECT_EQ(list[1].frame, shrunk.translated(20, 0));
}

TEST_F(TileDrags, MovesAreReportedAtMostEveryHalfSecond) {
    enterAsTeacher();
    ZQVideoView* view = viewOf(2);
    begin(view);
    // The clock runs to 0.6, 0.9, 1.2 and 1.3 s. The move at 0.6 is reported. At 0.9 only 0.3 s
    // have passed since then, so that one is skipped. At 1.2 it is 0.6 s and a report goes out,
    // and at 1.3 it is 0.1 s and none does. Measuring from the last skipped move instead would
    // lose the report at 1.2.
    moveBy(view, 0.6);
    moveBy(view, 0.3);
    moveBy(view, 0.3);
    moveBy(view, 0.1);
    end(view);
    const QList<Move> list = moves();
    ASSERT_EQ(list.size(), 4);
    EXPECT_EQ((QList<qint64>{list[0].action, list[1].action, list[2].action, list[3].action}),
              (QList<qint64>{0, 1, 1, 2}));
    // The role belongs to the dragged tile's user, not to the teacher who drags it.
    EXPECT_EQ(list[1].role, 2u);
}

TEST_F(TileDrags, AUserGoingOfflineDuringADragEndsItWithTheLastReportedFrame) {
    enterAsTeacher();
    ZQVideoView* view = viewOf(3);
    begin(view);
    moveBy(view, 0.6, {50, 5});
    // Kept now because the next move takes the tile 50 pixels further without a report.
    const QRectF reported = view->frame();
    moveBy(view, 0.1, {50, 5}); // not reported
    // Discards the start and the one reported move, so the list below holds only what going
    // offline sends.
    moves();
    offline(3);
    const QList<Move> list = moves();
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].action, 2);
    EXPECT_EQ(list[0].uid, 3u);
    // The end repeats the position the page already knows, not the tile's present one.
    EXPECT_EQ(list[0].frame, reported);

    // After the drag ended, going offline sends nothing; other users neither.
    end(view);
    moves();
    offline(3);
    // User 2 was never dragged, so going offline must not produce an end for that tile either.
    offline(2);
    EXPECT_TRUE(moves().isEmpty());
}

// Without any student's tile the dragged tile keeps its size: shrunk to a
// point it could be neither seen nor grabbed again.
TEST_F(TileDrags, WithoutAStudentsTileTheDraggedTileKeepsItsSize) {
    make();
    // enterAsTeacher() would bring students in, so the room is entered by hand. User 8 has role 3,
    // and that tile's 200 x 150 must not be taken as the size to shrink to.
    facade->handleEnterRoomEvent(*event<ZQJSEnterRoomEvent>(
        enterParams(1, 1, {user(1, 1, QRectF(0, 0, 320, 240)), user(8, 3, QRectF(400, 0, 200, 150))})));
    handed.clear();
    ZQVideoView* view = viewOf(1);
    begin(view);
    // Checked right after the start, because that is when a tile is shrunk if there is a student's
    // size to go by.
    EXPECT_EQ(view->frame(), QRectF(0, 0, 320, 240));
    // One second is more than the interval, so this move is reported and the list holds all three
    // actions.
    moveBy(view, 1, {30, 30});
    end(view);
    EXPECT_EQ(actions(), (QList<qint64>{0, 1, 2}));
    EXPECT_EQ(view->frame(), QRectF(30, 30, 320, 240));
}

} // namespace
