// Catalogue events carried by the real embedded browser: what a page script
// sends is decoded by the catalogue's rules, answers arrive as the page expects
// them, and what the client writes is what the page's script reads.
#include "EventTestSupport.h"
#include "LocalPlatform.h"
#include "TestSupport.h"
#include "web/bridge/ZQJSEventCenter.h"
#include "web/bridge/ZQWebPage.h"
#include "web/events/catalogue/ZQJSEventAnswer.h"
#include "web/events/classroom/media/ZQJSIndicateAudioEvent.h"
#include "web/events/classroom/media/ZQJSSystemQuality.h"
#include "web/events/classroom/media/ZQLiveKitOnlineEvent.h"
#include "web/events/classroom/room/ZQJSNativeDispatcherResultEvent.h"
#include "web/events/classroom/room/ZQJSRoomWindowCloseEvent.h"
#include "web/events/classroom/video/ZQJSCameraEvent.h"
#include "web/events/classroom/video/ZQJSMoveCameraEvent.h"

#include <QDateTime>
#include <QUrlQuery>
#include <QWebEngineProfile>

using namespace EventTest;

namespace {

// Each test gets a page in a fresh profile, with the bridge on the page and the event center on
// the bridge. A test registers or sends through center, loads the fixture page, then polls what
// the page's script has collected.
class PageEventsBrowser : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here skips the test body, but gtest still runs TearDown; the raw
        // pointers are then null, and deleting null does nothing.
        ASSERT_TRUE(platform.start());
        settings = std::make_unique<TestSupport::ScopedSettings>(platform.settingsOverrides());
        // A profile built without a name is off the record, so cookies and cache from one test do
        // not reach the next.
        profile = new QWebEngineProfile();
        page = new ZQWebPage(profile);
        bridge = ZQWebViewJavascriptBridge::bridgeForWebView(page, TestSupport::platformPagesOnly());
        center = std::make_unique<ZQJSEventCenter>(bridge);
    }
    void TearDown() override {
        // The reverse of SetUp: each object goes before the one it was built on. Qt requires in
        // particular that a profile outlives its pages.
        center.reset();
        delete bridge;
        delete page;
        delete profile;
    }

    // runJavaScript returns at once and hands over its value in a callback, so the wait has to
    // last until done is set. The value crosses as JSON text. While the page has no results the
    // script gives null, which ends up here as an empty object, so a condition polled early sees
    // missing members and is simply tried again.
    QJsonObject results() {
        bool done = false;
        QVariant result;
        page->runJavaScript("JSON.stringify(window.results || null)", [&](const QVariant& v) {
            result = v;
            done = true;
        });
        EXPECT_TRUE(TestSupport::waitFor([&] { return done; }));
        return json(result.toString().toUtf8().constData()).toObject();
    }
    bool waitForResults(const std::function<bool(const QJsonObject&)>& condition) {
        return TestSupport::waitFor([&] { return condition(results()); }, 20000);
    }
    // The fixture page calls the native handler "echo" with this value, parsed
    // by the page's own JSON.parse, and keeps the answer.
    void loadCallingEcho(const char* params) {
        QUrl url(platform.pageUrl("bridge.html"));
        QUrlQuery query;
        // Percent-encoding keeps characters that mean something in a URL, such as & and #, inside
        // the echo value.
        query.addQueryItem("echo", QString::fromUtf8(QUrl::toPercentEncoding(QString::fromUtf8(params))));
        url.setQuery(query);
        page->load(url);
    }

    LocalPlatform platform;
    std::unique_ptr<TestSupport::ScopedSettings> settings;
    QWebEngineProfile* profile = nullptr;
    ZQWebPage* page = nullptr;
    ZQWebViewJavascriptBridge* bridge = nullptr;
    std::unique_ptr<ZQJSEventCenter> center;
};

TEST_F(PageEventsBrowser, PageListDecodesAndTheAnswerReachesThePage) {
    // The camera class under the fixture page's handler name.
    ZQJSEventClass camera = ZQJSEventClass::of<ZQJSCameraEvent>();
    // Changes the wire name in this local descriptor; the events made from it are still camera
    // events, which the cast in the handler depends on.
    camera.eventKey = "echo";
    std::shared_ptr<ZQJSCameraEvent> received;
    center->registerJSEvent(camera, [&](const ZQJSBridgeEventPtr& event) {
        received = std::static_pointer_cast<ZQJSCameraEvent>(event);
        ZQJSEventAnswer::answer(*event, QJsonArray{"ok", 2});
    });
    // "CLOSE" in capitals mutes, the bare 3 is skipped and the text uid "8" turns into 8, so three
    // elements give two statuses.
    loadCallingEcho(R"([{"action": "CLOSE", "uid": 7, "role": 1}, 3, {"action": "open", "uid": "8"}])");

    ASSERT_TRUE(waitForResults([](const QJsonObject& r) { return r["echoReply"].isObject(); }));
    ASSERT_TRUE(received);
    expectMatches(
        fields(*received),
        json(R"({"cameraStatusList": [{"uid": 7, "role": 1, "mute": true}, {"uid": 8, "mute": false}]})"));
    const QJsonObject reply = results()["echoReply"].toObject();
    EXPECT_EQ(reply, json(R"({"code": 0, "data": "[\"ok\",2]"})").toObject());
}

TEST_F(PageEventsBrowser, TheClientsMoveReachesThePageScript) {
    auto move = std::make_shared<ZQJSMoveCameraEvent>();
    move->eventName = "nativeEvent"; // the fixture page's handler
    move->setMoveAction(1);
    move->x = 12.5;
    move->height = 90;
    // Too big for 32 bits but below 2^53, so a number in the page's script can hold it exactly.
    move->uid = 4294967296123;
    move->role = 2;
    const double before = double(QDateTime::currentMSecsSinceEpoch());
    // Sent before the page is loaded, so the event has to wait until the page's script can take
    // it.
    center->sendJSEvent(move);
    page->load(QUrl(platform.pageUrl("bridge.html")));

    ASSERT_TRUE(waitForResults([](const QJsonObject& r) { return r["received"].toArray().size() == 1; }));
    const QJsonObject seen = results()["received"][0].toObject();
    expectMatches(seen,
                  json(R"({"action": "moving", "x": 12.5, "y": 0, "width": 0, "height": 90, "ox": 0, "oy": 0,
                                 "owidth": 0, "oheight": 0, "uid": 4294967296123, "role": 2, "moveAction": null})"));
    // The eleven members with values above plus timestamp make 12, which rules out moveAction and
    // anything else unexpected.
    EXPECT_EQ(seen.size(), 12);
    EXPECT_GE(seen["timestamp"].toDouble(), before);
    EXPECT_LE(seen["timestamp"].toDouble(), double(QDateTime::currentMSecsSinceEpoch()));
}

// The classroom's events as the page's script reads them: arrays, objects
// passed through, members left out and flags as numbers.
TEST_F(PageEventsBrowser, TheClassroomEventsReachThePageScript) {
    auto online = std::make_shared<ZQLiveKitOnlineEvent>();
    online->onlineData = json(R"({"12": true, "13": false})").toObject();
    auto audio = std::make_shared<ZQJSIndicateAudioEvent>();
    ZQJSBridgeAudioIndicator speaker;
    speaker.uid = 12;
    speaker.volume = 180;
    audio->indicators = {speaker};
    // The page receives the bare array of indicators, so this total does not appear in seen[1].
    audio->totalVolume = 180;
    auto quality = std::make_shared<ZQJSSystemQuality>();
    quality->cpu = json(R"(["85", 12.5])").toArray();
    quality->mem = QJsonArray{300};
    // The 5 reaches the page as 1.
    quality->setIsWIFI(5);
    auto dispatcher = std::make_shared<ZQJSNativeDispatcherResultEvent>();
    dispatcher->success = "-1";
    dispatcher->nodeType = 1;
    dispatcher->epListUrl = "https://ep.test/list";
    auto close = std::make_shared<ZQJSRoomWindowCloseEvent>();
    // The order here is the order in which the page must see the events, as the checks below go by
    // index.
    const QList<ZQJSBridgeEventPtr> sent{online, audio, quality, dispatcher, close};
    for (const ZQJSBridgeEventPtr& event : sent) {
        event->eventName = "nativeEvent"; // the fixture page's handler
        center->sendJSEvent(event);
    }
    page->load(QUrl(platform.pageUrl("bridge.html")));

    ASSERT_TRUE(waitForResults([](const QJsonObject& r) { return r["received"].toArray().size() == 5; }));
    const QJsonArray seen = results()["received"].toArray();
    EXPECT_EQ(seen[0], json(R"({"12": true, "13": false})"));
    EXPECT_EQ(seen[1], json(R"([{"uid": 12, "volume": 180}])"));
    expectMatches(seen[2],
                  json(R"({"cpu": ["85", 12.5], "mem": [300], "isOldDevice": 0, "isWIFI": 1, "isWLAN": 0,
                                    "isLowVideo": 0, "network": null})"));
    expectMatches(seen[3], json(R"({"success": "-1", "nodeType": 1, "epListUrl": "https://ep.test/list",
                                    "delay": null, "ip": null})"));
    EXPECT_EQ(seen[4].toObject().keys(), QStringList{"timestamp"});
    EXPECT_GT(seen[4]["timestamp"].toDouble(), 0);
}

} // namespace
