// The device-test pages in the real browser, through the desktop container,
// over the Agora session on the local engine: the device lists, the choice
// of a device, the camera preview over the page, the volumes, the echo test,
// the network levels and what is left once the page is left.
#include "../../web/desktop/DesktopContainerFixture.h"
#include "PreClassServices.h"
#include "classroom/states/ZQPageStates.h"
#include "platform/rtc/ZQRtcVideoWidget.h"
#include "platform/rtc/agora/ZQAgoraRtcEngineKit.h"
#include "platform/rtc/local/ZQRtcLocalTypes.h"
#include "web/bridge/ZQWebPage.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <gtest/gtest.h>
#include <thread>

namespace {

const QStringList kDeviceEvents = {"microphoneList",   "cameraList",     "playbackList", "selectCamera",
                                   "selectMicrophone", "selectPlayback", "testDevice",   "newTestDevice"};

class DeviceTestPages : public DesktopContainer {
protected:
    void SetUp() override {
        DesktopContainer::SetUp();
        QVariantMap overrides = platform.settingsOverrides("plain.html");
        overrides.insert(preClass.settingsOverrides());
        settings.reset();
        settings = std::make_unique<TestSupport::ScopedSettings>(overrides);
        // Ten ticks of the speed test take 2.5 s: long enough for the local
        // platform to hand over the largest file whole.
        env->preClassTest.times.speedSampleTickMs = 250;

        QFile page(TANDEO_FIXTURES_DIR "/platform/pages/devicetest.html");
        ASSERT_TRUE(page.open(QIODevice::ReadOnly));
        const QByteArray html = page.readAll();
        for (const char* path :
             {"/pages/ittest/devicetest.html", "/pages/studentclient/home/devicetest.html"}) {
            platform.route("GET", path, [html](const PlatformRequest&) {
                PlatformResponse response;
                response.contentType = "text/html; charset=utf-8";
                response.body = html;
                return response;
            });
        }
    }
    void TearDown() override {
        DesktopContainer::TearDown();
        env->rtcEngines.destroyAgoraEngine();
    }

    // A container of the role, shown, on the page once its bridge is ready.
    void open(ZQMacWebViewController::Role role, const QString& page) {
        make(role);
        container->show();
        ASSERT_TRUE(waitForPath("/pages/plain.html"));
        load(page);
    }
    void load(const QString& page) {
        container->loadUrl(platform.pageUrl(page));
        ASSERT_TRUE(waitForPath("/pages/" + page));
        ASSERT_TRUE(TestSupport::waitFor([&] { return results().value("ready").toBool(); }, 20000));
    }
    bool waitForPath(const QString& path) {
        return TestSupport::waitFor(
            [&] { return container->page()->url().path() == path && !container->page()->isLoading(); },
            20000);
    }
    ZQStudentItTestState* state() const { return qobject_cast<ZQStudentItTestState*>(container->topState()); }

    QJsonValue evaluate(const QString& script) {
        return TestSupport::evaluateJson(container->page(), script);
    }
    QJsonObject results() { return TestSupport::pageResults(container->page()); }
    void ask(const QString& name, const QJsonObject& data = {}) {
        TestSupport::askPage(container->page(), name, data);
    }
    // The replies to the page's requests of that name, in order.
    QJsonArray replies(const QString& name) {
        return results().value("replies").toObject().value(name).toArray();
    }
    // Asks and waits for the answer; gives the list its data holds.
    QJsonArray askList(const QString& name) {
        const qsizetype before = replies(name).size();
        ask(name);
        EXPECT_TRUE(TestSupport::waitFor([&] { return replies(name).size() > before; }));
        const QJsonObject reply = replies(name).last().toObject();
        EXPECT_EQ(reply.value("code"), 0) << name.toStdString();
        return QJsonDocument::fromJson(reply.value("data").toString().toUtf8()).array();
    }
    // The names of the page's "eventList" answer.
    QStringList eventList() {
        QStringList names;
        for (const QJsonValue& entry : askList("eventList"))
            names << entry.toObject().value("event").toString();
        EXPECT_TRUE(names.contains("returnToList"));
        return names;
    }
    // What the client sent to the page under that name, in order.
    QJsonArray received(const QString& name) { return TestSupport::receivedEvents(results(), name); }
    bool waitForReceived(const QString& name, int count) {
        return TestSupport::waitForReceived([this] { return results(); }, name, count);
    }
    void testDevice(const QString& type, const QString& action, const QJsonValue& data = QJsonValue()) {
        QJsonObject params{{"type", type}, {"action", action}};
        if (!data.isUndefined() && !data.isNull())
            params.insert("data", data);
        ask("testDevice", params);
    }
    // The previews over the browser.
    QList<ZQRtcVideoWidget*> previews() const {
        return container->webView()->findChildren<ZQRtcVideoWidget*>(Qt::FindDirectChildrenOnly);
    }
    // The session's devices of the type as the page lists them.
    static QJsonArray listed(ZQAgoraLiveKit& kit, ZQDeviceItem::Type type) {
        QJsonArray list;
        for (const ZQDeviceItem& device : kit.enumerateDevicesOfType(type))
            list.append(QJsonObject{{"deviceId", device.deviceId}, {"name", device.deviceName}});
        return list;
    }

    PreClassServices preClass{platform};
};

// Both kinds of device-test page take the eight events while shown; the
// session comes with the first list, not with the echo test; leaving ends
// the session and its engine, removes the preview and the events.
TEST_F(DeviceTestPages, EachPageTakesTheDeviceEventsUntilItIsLeft) {
    const struct {
        const char* page;
        const char* state;
    } pages[] = {
        {"ittest/devicetest.html", "ZQStudentItTestState"},
        {"studentclient/home/devicetest.html", "ZQStudentHomeState"},
    };
    for (const auto& p : pages) {
        SCOPED_TRACE(p.page);
        ASSERT_NO_FATAL_FAILURE(open(ZQMacWebViewController::Role::Student, p.page));
        ASSERT_TRUE(state());
        EXPECT_STREQ(state()->metaObject()->className(), p.state);
        const QStringList shown = eventList();
        for (const QString& name : kDeviceEvents)
            EXPECT_TRUE(shown.contains(name)) << name.toStdString();

        // The echo test needs a session and makes none.
        ask("newTestDevice", {{"type", "microphone"}, {"action", "start"}});
        const QJsonArray cameras = askList("cameraList");
        EXPECT_TRUE(received("startAudioRecord").isEmpty());
        QPointer<ZQAgoraLiveKit> kit = state()->liveKit();
        ASSERT_TRUE(kit);
        EXPECT_EQ(cameras, listed(*kit, ZQDeviceItem::Camera));
        ASSERT_FALSE(cameras.isEmpty());
        EXPECT_EQ(cameras.last().toObject().value("deviceId"), ZQRtc::TestPatternCameraId);
        EXPECT_EQ(askList("microphoneList"), listed(*kit, ZQDeviceItem::Microphone));
        EXPECT_EQ(askList("playbackList"), listed(*kit, ZQDeviceItem::Speaker));
        EXPECT_EQ(state()->liveKit(), kit.data());
        const std::shared_ptr<ZQAgoraRtcEngineKit> engine =
            env->rtcEngines.sharedEngineWithAppId(QString(), kit.data());
        EXPECT_EQ(engine.get(), kit->liveKit());

        testDevice("camera", "start", QJsonObject{{"x", 1}, {"y", 2}, {"width", 30}, {"height", 40}});
        ASSERT_TRUE(TestSupport::waitFor([&] { return previews().size() == 1; }));
        QPointer<ZQRtcVideoWidget> preview = previews().first();

        load("devicetest.html");
        EXPECT_EQ(container->topState()->metaObject()->className(), QByteArray("ZQBaseState"));
        const QStringList left = eventList();
        for (const QString& name : kDeviceEvents)
            EXPECT_FALSE(left.contains(name)) << name.toStdString();
        EXPECT_FALSE(kit);
        EXPECT_TRUE(engine->isDestroyed());
        EXPECT_FALSE(preview);
        EXPECT_TRUE(previews().isEmpty());
        delete container;
        container = nullptr;
    }
}

// A student's tests: the preview at the page's frame, one at a time, the
// chosen camera restarting in it; the microphone's volumes as one meter; the
// echo test's status; the network's last-mile level.
TEST_F(DeviceTestPages, AStudentsTestsReachThePage) {
    ASSERT_NO_FATAL_FAILURE(open(ZQMacWebViewController::Role::Student, "ittest/devicetest.html"));
    ASSERT_STREQ(state()->metaObject()->className(), "ZQStudentItTestState");

    testDevice("camera", "start", QJsonObject{{"x", 10.7}, {"y", 20}, {"width", 160}, {"height", 120}});
    ASSERT_TRUE(TestSupport::waitFor([&] { return previews().size() == 1; }));
    QPointer<ZQRtcVideoWidget> first = previews().first();
    EXPECT_EQ(first->geometry(), QRect(10, 20, 160, 120));
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(state()->videoView(), first.data());
    ASSERT_TRUE(TestSupport::waitFor([&] { return !first->lastFrame().isNull(); }));
    ASSERT_TRUE(waitForReceived("deviceReady", 1));
    EXPECT_EQ(received("deviceReady").first(), QJsonValue(QJsonObject{{"type", "camera"}}));

    // A second start moves the preview: the first one goes.
    testDevice("camera", "start", QJsonObject{{"x", "30"}, {"y", "top"}, {"width", 200}, {"height", 150}});
    ASSERT_TRUE(TestSupport::waitFor([&] { return !first; }));
    ASSERT_EQ(previews().size(), 1);
    ZQRtcVideoWidget* second = previews().first();
    EXPECT_EQ(second->geometry(), QRect(30, 0, 200, 150));
    ASSERT_TRUE(TestSupport::waitFor([&] { return !second->lastFrame().isNull(); }));

    // Choosing a camera restarts its capture in the preview; an empty id chooses nothing.
    const qsizetype ready = received("deviceReady").size();
    ask("selectCamera", {{"deviceId", ZQRtc::TestPatternCameraId}});
    ASSERT_TRUE(waitForReceived("deviceReady", ready + 1));
    ask("selectCamera", {{"deviceId", ""}});
    EXPECT_EQ(previews(), QList<ZQRtcVideoWidget*>{second});

    testDevice("camera", "stop");
    ASSERT_TRUE(TestSupport::waitFor([&] { return previews().isEmpty(); }));
    EXPECT_EQ(state()->videoView(), nullptr);

    // The microphone test's reports, and one the engine could give with a
    // remote speaker in it: each reaches the page as one meter of user 0
    // with the whole volume.
    testDevice("microphone", "start");
    ASSERT_TRUE(waitForReceived("indicateAudio", 1));
    ZQAgoraRtcEngineDelegate& engineSide = *state()->liveKit();
    std::thread engine([&] { engineSide.reportAudioVolumeIndicationOfSpeakers({{0, 12}, {77, 200}}, 201); });
    engine.join();
    const QJsonValue whole(QJsonArray{QJsonObject{{"uid", 0}, {"volume", 201}}});
    ASSERT_TRUE(TestSupport::waitFor([&] { return received("indicateAudio").contains(whole); }));
    testDevice("microphone", "stop");
    for (const QJsonValue& report : received("indicateAudio")) {
        ASSERT_EQ(report.toArray().size(), 1);
        EXPECT_EQ(report.toArray().first().toObject().value("uid"), 0);
    }

    // The echo test starts on the engine; a test of another kind does nothing.
    ask("newTestDevice", {{"type", "microphone"}, {"action", "start"}});
    ASSERT_TRUE(waitForReceived("startAudioRecord", 1));
    EXPECT_EQ(received("startAudioRecord").first().toObject().value("status"), 1);
    ask("newTestDevice", {{"type", "microphone"}, {"action", "stop"}});
    ask("newTestDevice", {{"type", "speaker"}, {"action", "start"}});

    testDevice("network", "start");
    ASSERT_TRUE(waitForReceived("networkQuality", 1));
    const QJsonObject quality = received("networkQuality").first().toObject();
    EXPECT_EQ(quality.value("uid"), 0);
    EXPECT_EQ(quality.value("txQuality"), 0);
    EXPECT_GE(quality.value("rxQuality").toInt(), 1);
    EXPECT_LE(quality.value("rxQuality").toInt(), 6);
    testDevice("network", "stop");
    EXPECT_EQ(received("startAudioRecord").size(), 1);
}

// A teacher's network level comes from the measured download speed: above
// 20 Mbit/s is 1, above 10 is 3, else 6.
TEST_F(DeviceTestPages, ATeachersNetworkLevelFollowsTheDownloadSpeed) {
    ASSERT_NO_FATAL_FAILURE(open(ZQMacWebViewController::Role::Teacher, "ittest/devicetest.html"));
    ASSERT_STREQ(state()->metaObject()->className(), "ZQTeacherItTestState");
    const struct {
        int mbps;
        int level;
    } speeds[] = {{25, 1}, {20, 3}, {15, 3}, {10, 6}};
    qsizetype sent = 0;
    for (const auto& s : speeds) {
        SCOPED_TRACE(s.mbps);
        // Ten ticks' worth of the speed in units of 2^20 bits.
        preClass.firstFile = PreClassServices::file(qsizetype(s.mbps) * 10 * 1024 * 1024 / 8);
        testDevice("network", "start");
        ASSERT_TRUE(waitForReceived("networkQuality", ++sent));
        const QJsonObject quality = received("networkQuality").last().toObject();
        EXPECT_EQ(quality.value("rxQuality"), s.level);
        EXPECT_EQ(quality.value("uid"), 0);
    }
    EXPECT_EQ(received("networkQuality").size(), sent);
}

} // namespace
