// The web-room facade's room: the adapter it picks, the nodes and views it
// makes, nodes added later, leaving and destroying, and what bad entries do.
#include "ManualTimerSource.h"
#include "TestSupport.h"
#include "WebRoomFixture.h"
#include "media/nodes/ZQFiremanLiveNode.h"
#include "media/nodes/ZQLocalLiveNode.h"
#include "media/nodes/ZQRemoteLiveNode.h"
#include "media/tencent/ZQTencentRtcKit.h"
#include "web/events/classroom/media/ZQLiveKitOnlineEvent.h"
#include "web/events/classroom/video/ZQAddStudentEvent.h"
#include "web/events/classroom/video/ZQCameraMoveStatusEvent.h"
#include "web/events/classroom/video/ZQChangeTeacherEvent.h"

#include <QCoreApplication>

namespace {

// A named array rather than a literal at the place of use, because it is passed as a template
// argument to CategoryWarnings, and a string literal cannot be one.
const char WebRoomCategory[] = "tandeo.classroom.webroom";

class WebRoom : public WebRoomFixture {};

TEST_F(WebRoom, TheLineChoosesTheAdapterOnlyByTheExactWordTencent) {
    struct Case {
        QJsonValue line;
        qint64 type;
        const char* token;
        const char* sig;
    };
    const QJsonObject tokens{{"agoraToken", "agora-t"}, {"tencentSig", "sig-t"}, {"appid", "app-9"}};
    // Undefined leaves the key out altogether, which keeps the missing sdkType apart from the
    // empty one. Tokens and appid are the same in each object, so only sdkType can change the
    // outcome.
    auto line = [&](const QJsonValue& sdkType) {
        QJsonObject made = tokens;
        if (!sdkType.isUndefined())
            made.insert("sdkType", sdkType);
        return made;
    };
    // Lower case, a leading blank, an empty word and a missing key all end at type 1. The last
    // case is the bare word itself instead of an object: it gives type 1 too, and since there is
    // nothing to read tokens from, both stay empty.
    const Case cases[] = {
        {line("TENCENT"), 2, "agora-t", "sig-t"},  {line("tencent"), 1, "agora-t", "sig-t"},
        {line(""), 1, "agora-t", "sig-t"},         {line(QJsonValue::Undefined), 1, "agora-t", "sig-t"},
        {line(" TENCENT"), 1, "agora-t", "sig-t"}, {QJsonValue("TENCENT"), 1, "", ""},
    };
    for (const Case& c : cases) {
        // A JSON document holds only an array or an object at its top, so the value is wrapped in
        // an array to make the bare string printable as well.
        SCOPED_TRACE(QJsonDocument(QJsonArray{c.line}).toJson(QJsonDocument::Compact).toStdString());
        // The recorded lines belong to the room, not to the facade made in each pass. Without
        // clearing them the count of one below would fail from the second pass on.
        room.lines.clear();
        make();
        QJsonObject params = enterParams(1, 1, {user(1, 1)});
        params.insert("videoLine", c.line);
        facade->handleEnterRoomEvent(*event<ZQJSEnterRoomEvent>(params));
        ASSERT_EQ(room.lines.size(), 1);
        EXPECT_EQ(room.lines[0].sdkType, c.type);
        EXPECT_EQ(facade->zqLiveSDKType(), c.type);
        EXPECT_EQ(room.lines[0].agoraToken, c.token);
        EXPECT_EQ(room.lines[0].tencentSig, c.sig);
        EXPECT_EQ(room.lines[0].channelId, "chan-5");
        // Loading must be the first call the adapter sees. The appid comes from the line object,
        // so the bare string loads with no argument.
        EXPECT_EQ(kit().calls.first(), c.line.isObject() ? "loadLiveKit(app-9)" : "loadLiveKit()");
        EXPECT_EQ(viewOf(1)->videoCanvas() != nullptr, true) << "the view draws for the chosen engine";
        facade.reset();
    }
}

TEST_F(WebRoom, TheProgramsAdaptersAreTencentsForType2AndAgorasOtherwise) {
    const ZQWebRoomLiveKitFactory standard = ZQWebRoomLiveKits::standard(room.agoraServices());
    // Type 0 is neither of the two known numbers and shows that the factory falls back to Agora's
    // adapter instead of returning none.
    for (const qint64 type : {1, 2, 0}) {
        SCOPED_TRACE(type);
        ZQWebRoomMediaLine line;
        line.sdkType = type;
        line.channelId = QStringLiteral("4711");
        line.myselfId = 7;
        const std::shared_ptr<ZQBaseLiveKit> kit = standard(line);
        ASSERT_TRUE(kit);
        EXPECT_EQ(dynamic_cast<ZQTencentRtcKit*>(kit.get()) != nullptr, type == 2);
        EXPECT_EQ(dynamic_cast<ZQAgoraLiveKit*>(kit.get()) != nullptr, type != 2);
    }
}

// The Tencent adapter made from the Agora services keeps their timers: its
// camera watchdog runs on them, not on the machine's.
TEST_F(WebRoom, TheTencentAdapterRunsItsWatchdogsOnTheTimersItWasGiven) {
    // Declared before the adapter and therefore destroyed after it, so the adapter never outlives
    // the timers it was given.
    ManualTimerSource timers;
    const ZQAgoraLiveKitServices agora = room.agoraServices();
    // The services are copied one by one with only the last, the timers, exchanged for the manual
    // ones. A factory that dropped them on the way to the Tencent adapter would leave nothing
    // pending here.
    const ZQWebRoomLiveKitFactory standard = ZQWebRoomLiveKits::standard(
        {agora.qos, agora.notifications, agora.logs, agora.engines, agora.options, agora.engine, timers});
    ZQWebRoomMediaLine line;
    line.sdkType = ZQBaseLiveKit::Tencent;
    line.channelId = QStringLiteral("4711");
    line.myselfId = 7;
    const std::shared_ptr<ZQBaseLiveKit> kit = standard(line);
    ASSERT_TRUE(dynamic_cast<ZQTencentRtcKit*>(kit.get()));
    kit->setupLocalPreview(nullptr);
    EXPECT_EQ(timers.pending(), 1);
}

TEST_F(WebRoom, ATeacherEntersWithOneNodePerUserAtThePagesFramesAllDraggable) {
    enterAsTeacher();
    ASSERT_EQ(facade->liveNodes().size(), 3);
    EXPECT_TRUE(dynamic_cast<ZQLocalLiveNode*>(facade->liveNodes()[0].get()));
    EXPECT_TRUE(dynamic_cast<ZQRemoteLiveNode*>(facade->liveNodes()[1].get()));
    EXPECT_EQ(viewOf(1)->parentWidget(), &container);
    EXPECT_EQ(viewOf(2)->frame(), QRectF(400, 0, 200, 150)); // top-left origin, as the page gives it
    EXPECT_EQ(viewOf(3)->frame(), QRectF(400, 200, 100, 80));
    for (quint64 uid : {1, 2, 3})
        EXPECT_TRUE(viewOf(uid)->isMoved()) << uid;
    EXPECT_EQ(room.classroom.teacherId(), 1u);
    // The filter matches part of a call, so it counts joins with whatever argument. Together with
    // the next check this means one join in total, and that one for user 1.
    EXPECT_EQ(kit().calls.filter("joinLiveChannel").size(), 1);
    EXPECT_TRUE(kit().calls.contains("joinLiveChannel(1)"));
    EXPECT_TRUE(kit().calls.contains("setupRemoteCanvas(canvas,2)"));
    // The second entry with an adapter only records the device event.
    const qsizetype records = env.qos.events().size();
    // This entry names one user where the room has three. Had it been handled as a new entry,
    // there would be a second adapter or a different number of nodes.
    facade->handleEnterRoomEvent(*event<ZQJSEnterRoomEvent>(enterParams(1, 1, {user(1, 1)})));
    EXPECT_EQ(kits.size(), 1);
    EXPECT_EQ(facade->liveNodes().size(), 3);
    EXPECT_EQ(env.qos.events().size(), records + 1);
}

TEST_F(WebRoom, SupportStaffGetOneNodeWithoutViewAndNeverJoin) {
    make();
    // The entering user 9 and user 7 share the kind 3. Of the three users listed, 7 is passed
    // over, which leaves 9 at index 0 and 2 at index 1.
    facade->handleEnterRoomEvent(
        *event<ZQJSEnterRoomEvent>(enterParams(9, 3, {user(9, 3), user(7, 3), user(2, 2)})));
    ASSERT_EQ(facade->liveNodes().size(), 2);
    EXPECT_TRUE(dynamic_cast<ZQFiremanLiveNode*>(facade->liveNodes()[0].get()));
    EXPECT_EQ(facade->liveNodes()[0]->videoView(), nullptr);
    EXPECT_EQ(facade->liveNodes()[1]->uid(), 2u);
    EXPECT_FALSE(facade->liveNodeOfUid(7)) << "other support staff get no node";
    EXPECT_TRUE(kit().calls.filter("joinLiveChannel").isEmpty());
    EXPECT_TRUE(kit().calls.filter("setupLocalPreview").isEmpty());
}

TEST_F(WebRoom, NodesAddedLaterCountAsJoinedAndFollowTheMoveFlag) {
    enterAsTeacher();
    // Drops the calls recorded during entry, so that what is checked below comes from the added
    // user.
    kit().takeCalls();
    facade->handleRoomEvent(event<ZQAddStudentEvent>(user(4, 2)));
    ASSERT_TRUE(viewOf(4));
    EXPECT_FALSE(viewOf(4)->isMoved()) << "no move status yet";
    EXPECT_TRUE(facade->liveNodeOfUid(4)->isJoined());
    EXPECT_TRUE(kit().calls.contains("setupRemoteCanvas(canvas,4)"));

    // The same user again changes nothing.
    ZQVideoView* view = viewOf(4);
    // The repeated user brings another frame on purpose. The same view pointer and a count still
    // at 4, three from entry and one added, show that the node was neither replaced nor doubled.
    facade->handleRoomEvent(event<ZQAddStudentEvent>(user(4, 2, QRectF(1, 1, 5, 5))));
    EXPECT_EQ(viewOf(4), view);
    EXPECT_EQ(facade->liveNodes().size(), 4);

    // The status reaches nodes that already exist, and it is also kept for later ones: user 8,
    // added after it, is draggable from the start, while user 4, added before it, was not.
    facade->handleRoomEvent(event<ZQCameraMoveStatusEvent>(QJsonObject{{"type", true}}));
    for (quint64 uid : {1, 2, 4})
        EXPECT_TRUE(viewOf(uid)->isMoved()) << uid;
    // The node to remove is found through the classroom's teacher id, still 1 at this point.
    // Afterwards that id has become 8, so the next change would look for user 8.
    facade->handleRoomEvent(event<ZQChangeTeacherEvent>(user(8, 1)));
    EXPECT_FALSE(facade->liveNodeOfUid(1)) << "the old teacher's node left";
    EXPECT_TRUE(viewOf(8)->isMoved());
    EXPECT_EQ(room.classroom.teacherId(), 8u);

    // Without a teacher's node the new user's node is still added.
    room.classroom.setTeacherId(77);
    // The classroom now names 77, who has no node, so there is nothing to remove: 5 is added and 8
    // stays.
    facade->handleRoomEvent(event<ZQChangeTeacherEvent>(user(5, 1)));
    EXPECT_TRUE(facade->liveNodeOfUid(5));
    EXPECT_TRUE(facade->liveNodeOfUid(8));
}

// A new teacher without a usable id is refused before the teacher's node is
// touched: the teacher keeps the tile and the log says so once.
TEST_F(WebRoom, AChangeOfTeacherWithoutAUsableIdKeepsTheTeacher) {
    // Starts from a user that would be accepted and spoils only the id, so a refusal can have no
    // other cause.
    const auto withUid = [](const QJsonValue& uid) {
        QJsonObject made = user(8, 1);
        if (uid.isUndefined())
            made.remove("uid");
        else
            made.insert("uid", uid);
        return made;
    };
    const struct {
        const char* name;
        QJsonValue params;
    } cases[] = {
        {"no uid", withUid(QJsonValue::Undefined)},
        {"uid 0", withUid(0)},
        {"negative uid", withUid(-8)},
        {"text uid", withUid("eight")},
        {"no user", QJsonArray{user(8, 1)}},
    };
    enterAsTeacher();
    // Held as a pointer and not just by id: a node that was removed and made again for user 1
    // would have the same id but fail the comparison in the loop.
    const std::shared_ptr<ZQBaseLiveNode> teacher = facade->liveNodeOfUid(1);
    ASSERT_TRUE(teacher);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new collector for each pass, so the count of one applies to a single refusal and not
        // to the sum of those before it.
        TestSupport::CategoryWarnings<WebRoomCategory> warnings;
        facade->handleRoomEvent(event<ZQChangeTeacherEvent>(c.params));
        EXPECT_EQ(facade->liveNodeOfUid(1), teacher);
        EXPECT_EQ(facade->liveNodes().size(), 3);
        // Checked on its own because the pointer held by the test keeps the node alive even if the
        // room had let it go. A lost view would show here.
        EXPECT_TRUE(teacher->videoView()) << "the teacher's tile went";
        EXPECT_EQ(room.classroom.teacherId(), 1u);
        EXPECT_EQ(warnings.lines().size(), 1) << warnings.text();
    }
    EXPECT_TRUE(kit().calls.filter("leaveLiveChannel").isEmpty());
}

TEST_F(WebRoom, OnlineUsersGoToATeachersPageOnly) {
    enterAsTeacher();
    facade->handleRoomEvent(event<ZQAddStudentEvent>(user(4, 2)));
    // The id is wrapped explicitly as quint64, because a plain 2 would be stored in the variant as
    // an int.
    facade->onHanleLiveKitEvent(ZQLiveKitEvent(ZQLiveKitEvent::UserJoined, QVariant::fromValue(quint64(2))));
    const QList<ZQJSBridgeEventPtr> events = takePageEvents();
    ASSERT_EQ(events.size(), 1);
    const auto online = std::dynamic_pointer_cast<ZQLiveKitOnlineEvent>(events[0]);
    ASSERT_TRUE(online);
    // The event lists each node, not just the user who joined. User 2 is true through the event
    // above and 4 because added nodes count as joined; 1 and 3 had no join reported, so even the
    // teacher's own entry is false.
    EXPECT_EQ(online->onlineData, (QJsonObject{{"1", false}, {"2", true}, {"3", false}, {"4", true}}));

    // The second half repeats the join as a student, who must get no page event at all. The old
    // facade goes first so that the new one enters under the new login.
    facade.reset();
    env.login(2, ZQUserManager::Student);
    make();
    facade->handleEnterRoomEvent(*event<ZQJSEnterRoomEvent>(enterParams(2, 2, {user(1, 1), user(2, 2)})));
    facade->onHanleLiveKitEvent(ZQLiveKitEvent(ZQLiveKitEvent::UserJoined, QVariant::fromValue(quint64(1))));
    EXPECT_TRUE(takeNames().isEmpty());
}

TEST_F(WebRoom, LeavingAndDestroying) {
    enterAsTeacher();
    kit().takeCalls();
    // A QPointer turns null when its view is destroyed. The view need not be gone when leaveRoom
    // returns, which is why the test waits for it below.
    QPointer<ZQVideoView> view = viewOf(2);
    facade->leaveRoom();
    EXPECT_TRUE(kit().calls.contains("leaveLiveChannel()"));
    EXPECT_TRUE(kit().calls.contains("setupRemoteCanvas(none,2)"));
    ASSERT_TRUE(TestSupport::waitFor([&] { return !view; }));
    EXPECT_EQ(room.displaySleep.held.size(), 0);

    bool completed = false;
    RecordingLiveKit* recording = &kit();
    // A weak pointer watches the adapter without keeping it alive, so it expires only when the
    // last owner has let go. The callback is checked right after the call, so it has to run before
    // destroyRoom returns.
    std::weak_ptr<ZQBaseLiveKit> adapter = facade->zqLiveKit();
    facade->destroyRoom([&] { completed = true; });
    EXPECT_TRUE(completed);
    EXPECT_TRUE(recording->calls.contains("destroyLiveKit()"));
    EXPECT_TRUE(adapter.expired());
    EXPECT_TRUE(facade->liveNodes().isEmpty());
    // Twice does nothing more; page events find nothing.
    const qsizetype records = env.qos.events().size();
    facade->destroyRoom({});
    facade->handleRoomEvent(event<ZQAddStudentEvent>(user(4, 2)));
    EXPECT_TRUE(facade->liveNodes().isEmpty());
    EXPECT_EQ(env.qos.events().size(), records);
}

TEST_F(WebRoom, TheApplicationsEndDestroysTheRoom) {
    enterAsTeacher();
    RecordingLiveKit* recording = &kit();
    // The signal is private to QCoreApplication and cannot be emitted directly, so it is invoked
    // by name. The direct connection runs its receivers before the call returns, and the test's
    // application does not really end.
    ASSERT_TRUE(QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit", Qt::DirectConnection));
    EXPECT_TRUE(recording->calls.contains("destroyLiveKit()"));
    EXPECT_FALSE(facade->zqLiveKit());
}

// Entries as a faulty page may send them: the room takes what it can use and
// logs the rest.
TEST_F(WebRoom, BadEntriesActOnWhatIsUsable) {
    struct Case {
        const char* name;
        QJsonObject params;
        QList<quint64> nodes; // none: not entered
        bool entered;
    };
    QJsonObject noUsers = enterParams(1, 1, {});
    noUsers.remove("users");
    QJsonObject usersNotAList = enterParams(1, 1, {});
    usersNotAList.insert("users", QJsonObject{{"uid", 2}});
    // The own id is read from the entry itself, not from the user list. With -1 or a text there,
    // the entry is refused although user 2 in the list is usable.
    QJsonObject badOwnId = enterParams(1, 1, {user(2, 2)});
    badOwnId.insert("uid", -1);
    QJsonObject textOwnId = enterParams(1, 1, {user(2, 2)});
    textOwnId.insert("uid", "teacher");
    QJsonObject oddUsers = enterParams(1, 1, {user(1, 1), user(2, 2)});
    QJsonArray users = oddUsers.value("users").toArray();
    QJsonObject negative = user(5, 2);
    negative.insert("uid", -5);
    QJsonObject text = user(6, 2);
    text.insert("uid", "six");
    QJsonObject nan = user(7, 2);
    // A text for one coordinate and a negative width spoil only the frame. User 7 still gets a
    // node and a view, whose frame stays empty.
    nan.insert("ox", "NaN");
    nan.insert("owidth", -30);
    // Of these six only the last makes a new node: a negative id, a text id, a string and a null
    // are skipped, and the second user 2 is a duplicate. With 1 and 2 already listed, the nodes
    // are 1, 2, 7 in that order.
    users << negative << text << QJsonValue("x") << QJsonValue() << user(2, 2) << nan;
    oddUsers.insert("users", users);
    const Case cases[] = {
        {"no users", noUsers, {}, true},          {"users not a list", usersNotAList, {}, true},
        {"negative own id", badOwnId, {}, false}, {"text own id", textOwnId, {}, false},
        {"odd users", oddUsers, {1, 2, 7}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kits.clear();
        make();
        facade->handleEnterRoomEvent(*event<ZQJSEnterRoomEvent>(c.params));
        // An adapter exists exactly when the room was entered. A missing or malformed user list
        // still counts as entered, only with no nodes.
        EXPECT_EQ(bool(facade->zqLiveKit()), c.entered);
        QList<quint64> nodes;
        for (const auto& node : facade->liveNodes())
            nodes << node->uid();
        EXPECT_EQ(nodes, c.nodes);
        // Only the last case has a node for user 7, so the view is asked for only where that node
        // exists.
        if (ZQVideoView* view = facade->liveNodeOfUid(7) ? viewOf(7) : nullptr) {
            EXPECT_EQ(view->frame(), QRectF()) << "a frame that is not usable is not applied";
        }
        facade.reset();
    }
}

} // namespace
