// The native classroom's businesses end to end: the local platform's
// courseware page in the real browser drives them through the fake window's
// bridge, as a teacher, with the Agora session over the local engine and
// tiles that hand their media calls to the real participant nodes.
#include "ClassRoomTestSupport.h"
#include "FakeClassroomWindow.h"
#include "LocalPlatform.h"
#include "RtcTestSupport.h"
#include "TestSupport.h"
#include "classroom/business/ZQLiveKitBusinessServices.h"
#include "media/nodes/native/ZQMLiveLocalNode.h"
#include "media/nodes/native/ZQMLiveRemoteNode.h"
#include "platform/rtc/agora/ZQAgoraRtcEngineKit.h"
#include "platform/rtc/agora/ZQAgoraRtcVideoCanvas.h"
#include "platform/rtc/local/ZQRtcLocalEngine.h"
#include "platform/rtc/local/ZQRtcLocalHub.h"
#include "web/bridge/ZQWebPage.h"
#include "web/bridge/ZQWebViewJavascriptBridge.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>
#include <QUuid>
#include <QWebEngineProfile>
#include <gtest/gtest.h>

namespace {

// Both ids reach the page as decimal text in the roster and serve as numbers for the engine, so
// 2002 and "2002" name the same student further down.
constexpr quint64 kNativeTeacher = 1001;
constexpr quint64 kNativeStudent = 2002;
constexpr const char* kNativeAppId = "0123456789abcdef0123456789abcdef";

// A recording tile whose media calls go on to the participant's node: the
// own user's local node, anyone else's remote node, over the room's session.
class NodeTile : public RecordingVideoMode {
public:
    // A missing user or a missing live kit leaves node and canvas null. That is why each override
    // below tests node before forwarding, and such a tile still records its calls like a plain
    // recording one.
    NodeTile(std::optional<ZQRoomUser> user, qint64 index, bool biunique, ZQLiveNodeServices services,
             std::shared_ptr<ZQBaseLiveKit> liveKit, quint64 self)
        : RecordingVideoMode(user, index, biunique) {
        if (!user || !liveKit)
            return;
        // The own user needs the node that publishes, anyone else the one that subscribes. With
        // self 1001, the roster entry 1001 gets a local node and 2002 a remote one.
        if (user->userid == self)
            node = std::make_unique<ZQMLiveLocalNode>(services, liveKit, *user);
        else
            node = std::make_unique<ZQMLiveRemoteNode>(services, liveKit, *user);
        // The canvas is handed the address of view, so it is declared after view and destroyed
        // before it.
        canvas = ZQAgoraRtcVideoCanvas::canvasWithUserID(user->userid, &view);
    }

    // Every override here keeps the same order: the base class notes the call, then the node acts
    // on it. A test that finds a call recorded therefore can't conclude from the record alone that
    // the node has finished with it, which is why the lesson also looks at the node, the hub and
    // the view.
    void enterLiveRoom() override {
        RecordingVideoMode::enterLiveRoom();
        if (node)
            node->enterLiveRoomWithCavas(canvas.get());
    }
    void leaveLiveRoom() override {
        RecordingVideoMode::leaveLiveRoom();
        if (node)
            node->leaveLiveRoom();
    }
    void onJoined() override {
        RecordingVideoMode::onJoined();
        if (node)
            node->onJoined();
    }
    void onOffline() override {
        RecordingVideoMode::onOffline();
        if (node)
            node->onOffline();
    }
    void onVideoMuted(bool muted) override {
        RecordingVideoMode::onVideoMuted(muted);
        if (node)
            node->onVideoMuted(muted);
    }
    void updateUserStatus(const ZQJSBridgeUserStatus& status) override {
        RecordingVideoMode::updateUserStatus(status);
        if (node)
            node->updateUserStatus(status);
    }
    void updateOnlineStatus(const ZQJSBridgeOnlineUser& status) override {
        RecordingVideoMode::updateOnlineStatus(status);
        if (node)
            node->updateOnlineStatus(status);
    }
    void muteAudio(bool muted) override {
        RecordingVideoMode::muteAudio(muted);
        if (node)
            node->muteAudio(muted);
    }
    // The recording base's own return value is dropped, so the caller gets the node's answer, or 0
    // when the tile has no node.
    qint64 changeVideoCategory(qint64 category) override {
        RecordingVideoMode::changeVideoCategory(category);
        return node ? node->changeVideoCategory(category) : 0;
    }

    std::unique_ptr<ZQMLiveNode> node;
    FakeRenderView view;
    std::unique_ptr<ZQAgoraRtcVideoCanvas> canvas;
};

class NodeTileFactory : public RecordingVideoModeFactory {
public:
    NodeTileFactory(ZQLiveNodeServices services, quint64 self)
        : m_services(services)
        , m_self(self) {}
    // The live kit arrives with each request and goes straight into the tile, whose node then
    // works on the room's session. Only its raw address is kept in lastLiveKit, which adds no
    // owner to the session.
    ZQMVideoModePtr modeWithUser(const std::optional<ZQRoomUser>& user,
                                 std::shared_ptr<ZQBaseLiveKit> liveKit, ZQMLiveViewDelegate* delegate,
                                 qint64 index, bool biunique) override {
        Q_UNUSED(delegate)
        lastLiveKit = liveKit.get();
        auto tile = std::make_shared<NodeTile>(user, index, biunique, m_services, liveKit, m_self);
        made.append(tile);
        return tile;
    }

private:
    ZQLiveNodeServices m_services;
    quint64 m_self;
};

class NativeClassroomBrowser : public ::testing::Test {
protected:
    // The order matters: the user and the room ids are in place before any business is built, the
    // settings are taken from a platform that has already started, and the window is set up before
    // the page loads, so its handlers are there when the page's script first calls. If an
    // assertion fails here, the test body is skipped but TearDown still runs, and the pointers not
    // yet set are null.
    void SetUp() override {
        env.login(kNativeTeacher, ZQUserManager::Teacher);
        env.qosContext.setClassroomId(QStringLiteral("room-5"));
        room.classroom.setClassroomId(QStringLiteral("room-5"));
        // A fresh channel for each test, "native-" and the first 12 hex digits of a random id,
        // keeps the member lists of different tests apart.
        channel = QStringLiteral("native-") + QUuid::createUuid().toString(QUuid::Id128).left(12);
        ASSERT_TRUE(platform.start());
        settings = std::make_unique<TestSupport::ScopedSettings>(platform.settingsOverrides());
        profile = new QWebEngineProfile();
        page = new ZQWebPage(profile);
        bridge = ZQWebViewJavascriptBridge::bridgeForWebView(page, TestSupport::platformPagesOnly());
        center = std::make_shared<ZQJSEventCenter>(bridge);

        // The services are built by closures that capture the fixture, so they hold references to
        // its members. TearDown drops the window before any of those members is destroyed.
        FakeClassroomWindow::Services wiring{
            [this] {
                return ZQLiveKitBusinessServices{env.user,
                                                 room.classroom,
                                                 env.qos,
                                                 env.notifications,
                                                 ZQLiveKitBusinessLiveKits::standard(room.agoraServices()),
                                                 tiles,
                                                 layouts,
                                                 room.audioPlaySwitch};
            },
            [this] {
                return ZQRoomBusinessServices{room.classroom, env.user, env.qos, env.notifications, env.route,
                                              env.preClassTest, [] { return QString(); },
                                              // No collection outlives the test.
                                              room.roomInfoTimers};
            },
            room.chooseEp,
            env.qos,
            {},
            env.sender};
        window = std::make_unique<FakeClassroomWindow>(center, std::move(wiring), "room-5", "token");
        window->setUp();

        page->load(QUrl(platform.pageUrl("courseware.html")));
        // Nothing can be asked of the page until its script has run and set ready in its results.
        // The limit is generous because the browser has to start first.
        ASSERT_TRUE(TestSupport::waitFor([&] { return results().value("ready").toBool(); }, 20000));
    }
    // Teardown runs from user to used: the window holds the event center, the center was given the
    // bridge, and the bridge was built on the page. A web engine profile has to outlive its pages,
    // so it is deleted after the page. The engine goes last, once the window and its session are
    // gone.
    void TearDown() override {
        window.reset();
        center.reset();
        delete bridge;
        delete page;
        delete profile;
        env.rtcEngines.destroyAgoraEngine();
    }

    QJsonValue evaluate(const QString& script) { return TestSupport::evaluateJson(page, script); }
    QJsonObject results() { return TestSupport::pageResults(page); }
    void ask(const QString& name, const QJsonObject& data) { TestSupport::askPage(page, name, data); }
    QJsonArray received(const QString& name) { return TestSupport::receivedEvents(results(), name); }
    bool waitForReceived(const QString& name, int count = 1) {
        return TestSupport::waitForReceived([this] { return results(); }, name, count);
    }
    // The hub's own list is asked, not the tiles, so it shows who is really in the channel,
    // including the student engine that no business of the window knows directly.
    QList<quint64> members() const { return env.rtcEngines.hub()->members(channel); }
    // The result is null when no tile was made for the user, so tests assert it before they use
    // it.
    std::shared_ptr<NodeTile> tileOf(quint64 uid) const {
        return std::dynamic_pointer_cast<NodeTile>(tiles.tileOf(uid));
    }

    // Declaration order is construction order: room is built from env, and tiles takes references
    // out of both, so these three can't be rearranged freely.
    ZQTestEnvironment env;
    ClassRoomTestServices room{env};
    // The second argument is the own user for the tiles and has to match the login in SetUp. With
    // another id here the teacher's tile would get a remote node and nobody would join the channel
    // through it.
    NodeTileFactory tiles{{env.user, room.classroom, env.qos, room.displaySleep}, kNativeTeacher};
    RecordingVideoLayouts layouts;
    LocalPlatform platform;
    std::unique_ptr<TestSupport::ScopedSettings> settings;
    QWebEngineProfile* profile = nullptr;
    ZQWebPage* page = nullptr;
    ZQWebViewJavascriptBridge* bridge = nullptr;
    std::shared_ptr<ZQJSEventCenter> center;
    std::unique_ptr<FakeClassroomWindow> window;
    // A weak handle lets the test see the business go without keeping it alive itself.
    std::weak_ptr<ZQRoomBusiness> roomGone;
    QString channel;
};

TEST_F(NativeClassroomBrowser, TheBusinessesAreReadyInTheWindowsOrder) {
    // Each business registers its page events when made ready: the bridge
    // lists them room, live, endpoint, room information.
    const QStringList room = {"enterRoom",
                              "sendAudiosToClient",
                              "classroomStatusUpdated",
                              "restartChooseEpPoint",
                              "leaveRoom",
                              "clientTips",
                              "clientToast",
                              "showHelp",
                              "clientConfirm",
                              "returnToList"};
    const QStringList live = {
        "userStatusUpdated", "camera",         "microphone",   "moveCamera",        "updateOnlineUserList",
        "resizeCamera",      "resetCamera",    "audioPlay",    "mixAudio",          "setVolume",
        "microphoneList",    "cameraList",     "selectCamera", "selectMicrophone",  "muteRemoteAudio",
        "playbackList",      "selectPlayback", "downGrading",  "classroomToClient", "classStart",
        "sendCard",          "initCard",       "stageCount",   "dragUserToStage",   "cameraMoveStatus",
        "multiAudio",        "videoAdjust",    "lockVideo"};
    const QStringList endpoint = {"forceExitRoom"};
    const QStringList roomInfo = {"enterNativeRoom", "changeTeacherVideo", "addStudent"};
    // The whole list is compared, so a missing, an additional or a moved event fails. With 10 room
    // and 28 live events, forceExitRoom has to stand at index 38 and enterNativeRoom at 39.
    EXPECT_EQ(bridge->eventNames(), room + live + endpoint + roomInfo);
}

// One lesson in dependent stages: roster, board layout, page entry, a student joining, a
// confirmation, the student leaving and the window's exit. Each stage waits for the effect of the
// one before, since page, bridge and engine answer asynchronously, so moving a stage takes away
// what the next one relies on.
TEST_F(NativeClassroomBrowser, ATeachersLessonFromEntryToRelease) {
    // An endpoint result before the page entered the room waits for it.
    window->endpoint().onChooseEpResult({6, "10.0.0.9", 0.0125, 2, "https://ep.test/list"});

    // The room id doubles as the channel name, which is how members() finds the session. The own
    // userid equals the teacher's id, which makes this user the teacher of the roster.
    const QJsonObject roster{
        {"roomid", channel},
        {"userid", QString::number(kNativeTeacher)},
        {"role", 1},
        {"teacher", QJsonObject{{"id", QString::number(kNativeTeacher)}, {"role", 1}}},
        {"students", QJsonArray{QJsonObject{{"id", QString::number(kNativeStudent)}, {"role", 2}}}},
        {"videoLine", QJsonObject{{"appid", kNativeAppId}, {"sdkType", "AGORA"}, {"agoraToken", "t"}}}};
    ask("enterNativeRoom", roster);
    ASSERT_TRUE(TestSupport::waitFor([&] { return window->entered.size() == 1; }));
    ASSERT_TRUE(tileOf(kNativeTeacher) && tileOf(kNativeStudent));
    ASSERT_TRUE(tileOf(kNativeTeacher)->node && tileOf(kNativeStudent)->node);
    // The own tile joined the channel through its local node.
    ASSERT_TRUE(TestSupport::waitFor([&] { return members() == QList<quint64>{kNativeTeacher}; }));
    EXPECT_EQ(room.displaySleep.held.size(), 1);
    // An empty list proves something only after the page has handled what was sent to it. Without
    // this step the next check could pass simply because a message was still on its way.
    ASSERT_TRUE(TestSupport::catchUpWithPage(page));
    EXPECT_TRUE(received("nativeDispatcherResult").isEmpty());

    // The last two arguments come back as board_top 64 and board_left 10 in the page's entry
    // answer, so the layout has to happen before enterRoom is asked.
    window->layoutPass(QRectF(0, 0, 900, 500), 64, 10);
    ask("enterRoom", QJsonObject{{"channel", channel}, {"uid", qint64(kNativeTeacher)}});
    ASSERT_TRUE(waitForReceived("enterRoomSuccess"));
    const QJsonObject success = received("enterRoomSuccess").first().toObject();
    EXPECT_EQ(success.value("board_top"), 64);
    EXPECT_EQ(success.value("board_left"), 10);
    const QJsonArray dispatched = received("nativeDispatcherResult");
    // Exactly one result shows that the held endpoint choice was delivered once on entry, with the
    // ip it was given at the start of the test.
    ASSERT_EQ(dispatched.size(), 1);
    EXPECT_EQ(dispatched[0].toObject().value("ip"), "10.0.0.9");

    // A second engine joins as the student: its tile and the page hear of it.
    ZQRtcLocalEngine student(env.rtcEngines.hub(), {300, 400, 300});
    // Video is switched on before joining, as the wait for frames further down depends on the
    // student sending pictures.
    student.enableVideo(true);
    student.join(channel, kNativeStudent);
    ASSERT_TRUE(TestSupport::waitFor([&] { return tileOf(kNativeStudent)->called("onJoined()"); }, 20000));
    EXPECT_TRUE(tileOf(kNativeStudent)->node->isJoined());
    // The page receives the online users as an object keyed by the id as text, here "2002".
    // Several such events may arrive, so the latest one counts, and the empty check has to come
    // before last().
    ASSERT_TRUE(TestSupport::waitFor([&] {
        const QJsonArray online = received("clientOnlineUsers");
        return !online.isEmpty() &&
               online.last().toObject().value(QString::number(kNativeStudent)).toVariant().toBool();
    }));
    // A counted frame covers the whole picture path, from the student's engine through the hub and
    // the remote node's canvas to this tile's view.
    EXPECT_TRUE(TestSupport::waitFor([&] { return tileOf(kNativeStudent)->view.frames > 0; }));

    // A confirmation tapped on its second button.
    ask("clientConfirm", QJsonObject{{"text", "Leave?"}, {"button", QJsonArray{"Stay", "Leave"}}});
    // The window keeps the answer callback in lastTap when it is asked to show the dialog. Calling
    // it before it is set would throw, hence the wait.
    ASSERT_TRUE(TestSupport::waitFor([&] { return bool(window->lastTap); }));
    EXPECT_TRUE(window->calls.contains("showConfirm(Leave?,Stay|Leave)"));
    // Taps are counted from zero, so 1 is "Leave".
    window->lastTap(1);
    QJsonValue answer;
    // Before a reply exists the lookup ends in first() on an empty array, which gives an undefined
    // value instead of failing, so the loop can simply poll.
    ASSERT_TRUE(TestSupport::waitFor([&] {
        answer = results().value("replies").toObject().value("clientConfirm").toArray().first();
        return !answer.isUndefined() && !answer.isNull();
    }));
    // The answer's data is the JSON text of the tapped index.
    const QJsonValue data = answer.toObject().value("data");
    ASSERT_TRUE(data.isString());
    // The text is parsed and compared as an object, so its spacing doesn't matter. The index
    // inside is itself text, "1" and not 1.
    EXPECT_EQ(QJsonDocument::fromJson(data.toString().toUtf8()).object(), (QJsonObject{{"action", "1"}}));

    // The student leaves, the window exits: the channel is empty.
    student.leave();
    ASSERT_TRUE(TestSupport::waitFor([&] {
        return !received("clientOnlineUsers")
                    .last()
                    .toObject()
                    .value(QString::number(kNativeStudent))
                    .toVariant()
                    .toBool();
    }));
    // The handle has to be taken before exit(), as afterwards the window no longer has a business
    // to hand out.
    roomGone = window->roomHandle();
    window->exit();
    EXPECT_TRUE(tileOf(kNativeTeacher)->called("leaveLiveRoom()"));
    // The student has already left, so an empty channel means that the teacher's local node left
    // as well.
    ASSERT_TRUE(TestSupport::waitFor([&] { return members().isEmpty(); }));
    // The single hold taken on entry has been given back, so the display may sleep again after the
    // lesson.
    EXPECT_EQ(room.displaySleep.held.size(), 0);

    // Released, the room business tells the page.
    ASSERT_TRUE(waitForReceived("exitRoom"));
    // This is checked after the page heard exitRoom, since the business sends that event as it is
    // released.
    EXPECT_TRUE(roomGone.expired());
}

} // namespace
