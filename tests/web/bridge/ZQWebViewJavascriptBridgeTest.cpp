// The page bridge in the real embedded browser, against pages of the local platform.
#include "web/bridge/ZQWebViewJavascriptBridge.h"
#include "LocalPlatform.h"
#include "TestSupport.h"
#include "platform/settings/ZQSettings.h"
#include "web/bridge/ZQBridgeCore.h"
#include "web/bridge/ZQJSBridgeEvent.h"
#include "web/bridge/ZQJSEventCenter.h"
#include "web/bridge/ZQWebPage.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>
#include <QWebEngineProfile>
#include <algorithm>
#include <gtest/gtest.h>
#include <signal.h>

namespace {

const QString Tricky = QStringLiteral("quote \" apostrophe ' backslash \\ \\n newline \n return \r "
                                      "formfeed \f tab \t sep \u2028 para \u2029 </script> 汉字 😀");

// Runs the event loop until the condition holds. Unlike a wait that sleeps
// between rounds, the browser's tasks run as they come, so the native side
// keeps pace with the page as it does in the program.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 10000) {
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

class BridgeBrowser : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(platform.start());
        settings = std::make_unique<TestSupport::ScopedSettings>(platform.settingsOverrides());
        profile = new QWebEngineProfile(); // off the record: nothing persists
        page = new ZQWebPage(profile);
        bridge = ZQWebViewJavascriptBridge::bridgeForWebView(page, TestSupport::platformPagesOnly());
    }
    void TearDown() override {
        delete bridge;
        delete page;
        delete profile;
    }

    // Evaluates a script in the page and waits for its result.
    QJsonValue evaluate(const QString& script) {
        bool done = false;
        QVariant result;
        page->runJavaScript(script, [&](const QVariant& v) {
            result = v;
            done = true;
        });
        EXPECT_TRUE(waitUntil([&] { return done; }));
        const QJsonArray wrapped = QJsonDocument::fromJson(("[" + result.toString() + "]").toUtf8()).array();
        return wrapped.isEmpty() ? QJsonValue() : wrapped.first();
    }
    QJsonObject results() { return evaluate("JSON.stringify(window.results || null)").toObject(); }
    bool waitForResults(const std::function<bool(const QJsonObject&)>& condition, int timeoutMs = 15000) {
        return waitUntil([&] { return condition(results()); }, timeoutMs);
    }
    void load(const QUrl& url) {
        bool finished = false;
        auto connection =
            QObject::connect(page, &QWebEnginePage::loadFinished, [&](bool) { finished = true; });
        page->load(url);
        // Shown, as in the program's window: a hidden page's timers run about once a second.
        page->setVisible(true);
        EXPECT_TRUE(waitUntil([&] { return finished; }, 20000));
        QObject::disconnect(connection);
    }
    void loadBridgePage(const QString& query = {}) {
        load(QUrl(platform.pageUrl("bridge.html" + query)));
        ASSERT_TRUE(waitForResults([](const QJsonObject& r) { return r["ready"].toBool(); }));
    }
    static QList<int> numbers(const QJsonArray& values, const char* key = nullptr) {
        QList<int> list;
        for (const QJsonValue& value : values)
            list.append(key ? value[QLatin1String(key)].toInt() : value.toInt());
        return list;
    }
    static QList<int> range(int from, int to) {
        QList<int> list;
        for (int n = from; n < to; ++n)
            list.append(n);
        return list;
    }

    LocalPlatform platform;
    std::unique_ptr<TestSupport::ScopedSettings> settings;
    QWebEngineProfile* profile = nullptr;
    ZQWebPage* page = nullptr;
    ZQWebViewJavascriptBridge* bridge = nullptr;
};

TEST_F(BridgeBrowser, RoundTripsBothWaysWithPayloadsUnchanged) {
    QJsonValue echoed;
    bridge->registerHandler("echo", [&](const QJsonValue& data, const ZQBridgeReply& reply) {
        echoed = data;
        reply(ZQJSBridgeResponse::withData(data.toObject()).jsonDescription());
    });
    // Sent before the page exists: they wait for the page script, in order.
    bridge->callHandler("nativeEvent", QJsonObject{{"n", 1}, {"text", Tricky}});
    bridge->callHandler("nativeEvent", QJsonObject{{"n", 2}});

    const QJsonObject payload{{"text", Tricky}, {"list", QJsonArray{1, "two", QJsonValue()}}};
    QUrl url(platform.pageUrl("bridge.html"));
    url.setQuery(QUrlQuery{{"echo", QString::fromUtf8(QJsonDocument(payload).toJson(QJsonDocument::Compact))
                                        .replace('%', "%25")
                                        .replace('&', "%26")
                                        .replace('+', "%2B")
                                        .replace('#', "%23")}});
    load(url);

    ASSERT_TRUE(waitForResults([](const QJsonObject& r) {
        return r["received"].toArray().size() == 2 && !r["echoReply"].isNull();
    }));
    const QJsonObject r = results();
    EXPECT_EQ(r["received"][0]["n"].toInt(), 1);
    EXPECT_EQ(r["received"][0]["text"].toString(), Tricky);
    EXPECT_EQ(r["received"][1]["n"].toInt(), 2);
    EXPECT_EQ(echoed.toObject(), payload);

    // The reply envelope: {"code":0,"data":<JSON text of the answer>}.
    const QJsonObject reply = r["echoReply"].toObject();
    EXPECT_EQ(reply["code"].toInt(-1), 0);
    EXPECT_FALSE(reply.contains("error"));
    EXPECT_EQ(QJsonDocument::fromJson(reply["data"].toString().toUtf8()).object(), payload);

    // A native message with a reply function gets the page's first answer only.
    QList<QJsonValue> answers;
    bridge->callHandler("nativeAsk", QJsonObject{{"question", "why"}},
                        [&](const QJsonValue& answer) { answers.append(answer); });
    ASSERT_TRUE(waitUntil([&] { return !answers.isEmpty(); }));
    // A span in which no second answer may come.
    QTest::qWait(300);
    ASSERT_EQ(answers.size(), 1);
    EXPECT_EQ(answers.first()["answer"].toString(), "why!");
    EXPECT_EQ(bridge->core().storedReplyCount(), 0);

    // A call to a handler that native code does not have is never answered.
    // A span in which no answer may come.
    QTest::qWait(300);
    EXPECT_FALSE(results()["unknownReplied"].toBool());
}

TEST_F(BridgeBrowser, EverythingSentWhileANewDocumentHoldsItsBridgeArrives) {
    loadBridgePage();
    // Replies the first document owes are dropped when the next one arrives.
    bridge->callHandler("nothingAnswers", QJsonObject{}, [](const QJsonValue&) {});
    EXPECT_EQ(bridge->core().storedReplyCount(), 1);

    // The new document is shown but does not ask for the bridge until told.
    load(QUrl(platform.pageUrl("bridge.html?hold=1")));
    // Meanwhile a fixed burst: events, and messages that the page answers each
    // in a task of its own, spread over a little more than half a second.
    constexpr int Burst = 300;
    QList<int> answered;
    for (int n = 0; n < Burst; ++n) {
        bridge->callHandler("nativeEvent", QJsonObject{{"n", n}});
        bridge->callHandler("nativeAskLater", QJsonObject{{"n", n}, {"delay", 2 * n}},
                            [&](const QJsonValue& answer) { answered.append(answer["n"].toInt()); });
    }
    // Everything sent so far has had its turn to reach the held page.
    ASSERT_TRUE(TestSupport::catchUpWithPage(page));
    EXPECT_TRUE(results()["received"].toArray().isEmpty());
    evaluate("releaseBridge(), true");

    EXPECT_TRUE(waitUntil([&] { return answered.size() == Burst; }, 20000));
    const QJsonObject r = results();
    EXPECT_EQ(numbers(r["received"].toArray(), "n"), range(0, Burst));
    EXPECT_EQ(numbers(r["askedLater"].toArray()), range(0, Burst));
    EXPECT_EQ(answered, range(0, Burst));
    EXPECT_EQ(bridge->core().storedReplyCount(), 0);
}

TEST_F(BridgeBrowser, ABurstOfPageCallsAndACallRightAfterAreAllAnswered) {
    bridge->registerHandler("count", [](const QJsonValue& data, const ZQBridgeReply& reply) {
        reply(QJsonObject{{"n", data["n"]}});
    });
    const struct {
        const char* name;
        int count;
        int spacingMs; // below zero: all calls in one task
        int payloadCharacters;
    } cases[] = {
        {"in one task", 5000, -1, 16},
        {"each call in a task of its own", 400, 1, 16},
        {"larger together than one page answer may be", 3, -1, 12 * 1024 * 1024},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        loadBridgePage();
        evaluate(
            QStringLiteral("burst(%1, %2, %3), true").arg(c.count).arg(c.spacingMs).arg(c.payloadCharacters));
        EXPECT_TRUE(waitForResults(
            [&](const QJsonObject& r) {
                return r["burstAnswers"].toArray().size() >= c.count && r["afterBurstAnswered"].toBool();
            },
            30000));
        QList<int> answers = numbers(results()["burstAnswers"].toArray());
        std::sort(answers.begin(), answers.end());
        EXPECT_EQ(answers, range(0, c.count));
    }
}

TEST_F(BridgeBrowser, EventsFlowAgainAfterTheRenderProcessIsKilled) {
    const QUrl url(platform.pageUrl("bridge.html"));
    // As the container does: the page whose render process ended is loaded again.
    bool terminated = false;
    bool reloaded = false;
    QObject::connect(page, &QWebEnginePage::renderProcessTerminated, page, [&] {
        terminated = true;
        QTimer::singleShot(0, page, [&] { page->load(url); });
    });
    QObject::connect(page, &QWebEnginePage::loadFinished, page,
                     [&](bool ok) { reloaded = terminated && ok; });
    loadBridgePage();
    for (int n = 0; n < 5; ++n)
        bridge->callHandler("nativeEvent", QJsonObject{{"n", n}});
    ASSERT_TRUE(waitForResults([](const QJsonObject& r) { return r["received"].toArray().size() == 5; }));

    const qint64 pid = page->renderProcessPid();
    ASSERT_GT(pid, 0);
    ASSERT_EQ(::kill(pid_t(pid), SIGKILL), 0);
    // Sent before the browser has noticed: the dead renderer never answers them.
    QList<QJsonValue> answers;
    for (int n = 5; n < 10; ++n)
        bridge->callHandler("nativeEvent", QJsonObject{{"n", n}});
    bridge->callHandler("nativeAsk", QJsonObject{{"question", "alive"}},
                        [&](const QJsonValue& answer) { answers.append(answer); });
    ASSERT_TRUE(waitUntil([&] { return terminated; }));
    for (int n = 10; n < 15; ++n)
        bridge->callHandler("nativeEvent", QJsonObject{{"n", n}});

    // The dead renderer answers no script, so the page is read only once reloaded.
    ASSERT_TRUE(waitUntil([&] { return reloaded; }, 20000));
    ASSERT_TRUE(waitForResults([](const QJsonObject& r) { return r["ready"].toBool(); }));
    for (int n = 15; n < 20; ++n)
        bridge->callHandler("nativeEvent", QJsonObject{{"n", n}});
    EXPECT_TRUE(waitForResults([](const QJsonObject& r) { return r["received"].toArray().size() >= 15; }));
    EXPECT_EQ(numbers(results()["received"].toArray(), "n"), range(5, 20));
    ASSERT_TRUE(waitUntil([&] { return !answers.isEmpty(); }));
    EXPECT_EQ(answers.first()["answer"].toString(), "alive!");
}

TEST_F(BridgeBrowser, NativeMessagesReachOnlyPlatformPages) {
    loadBridgePage();
    // A page outside the platform that has a bridge object of its own, shown
    // after the bridge had been opened by a platform page.
    load(QUrl(QStringLiteral("http://localhost:%1/pages/impostor.html").arg(platform.port())));
    QList<QJsonValue> answers;
    bridge->callHandler("nativeEvent", QJsonObject{{"n", 0}});
    bridge->callHandler("nativeAsk", QJsonObject{{"question", "who"}},
                        [&](const QJsonValue& answer) { answers.append(answer); });
    ZQJSEventCenter::sendOn(bridge, [] {
        auto event = std::make_shared<ZQJSBridgeEvent>();
        event->eventName = "nativeEvent";
        event->params = QJsonObject{{"n", 1}};
        return event;
    }());
    // Everything sent so far has had its turn to reach the page outside the platform.
    ASSERT_TRUE(TestSupport::catchUpWithPage(page));
    const QJsonArray handed = results()["handed"].toArray();
    EXPECT_TRUE(handed.isEmpty()) << QJsonDocument(handed).toJson().toStdString();

    // The next platform page gets what waited, and answers it.
    loadBridgePage();
    EXPECT_TRUE(waitForResults([](const QJsonObject& r) { return r["received"].toArray().size() == 2; }));
    EXPECT_EQ(numbers(results()["received"].toArray(), "n"), (QList<int>{0, 1}));
    ASSERT_TRUE(waitUntil([&] { return !answers.isEmpty(); }));
    EXPECT_EQ(answers.first()["answer"].toString(), "who!");
}

TEST_F(BridgeBrowser, OriginsAreNamedAsThePageNamesThem) {
    // A host named otherwise than the page names its origin would never be
    // delivered to.
    const char* urls[] = {
        "https://Pages.Example.COM/x?y#z", "https://pages.example.com:443/", "http://pages.example.com:80/",
        "http://pages.example.com:8080/a", "https://bücher.example/",        "http://[::1]:9000/",
        "http://127.0.0.1:1234/pages/",
    };
    for (const char* text : urls) {
        SCOPED_TRACE(text);
        bool finished = false;
        auto connection =
            QObject::connect(page, &QWebEnginePage::loadFinished, [&](bool) { finished = true; });
        page->setHtml("<p>origin</p>", QUrl(QString::fromUtf8(text)));
        ASSERT_TRUE(waitUntil([&] { return finished; }));
        QObject::disconnect(connection);
        const QString pageOrigin = evaluate("JSON.stringify(location.origin)").toString();
        EXPECT_EQ(ZQWebViewJavascriptBridge::originOf(QUrl(QString::fromUtf8(text))), pageOrigin);
        EXPECT_EQ(ZQWebViewJavascriptBridge::originOf(page->url()), pageOrigin);
    }
}

TEST_F(BridgeBrowser, MessagesKeepTheirOrderWhenDeferralEndsAmidThem) {
    load(QUrl(platform.pageUrl("plain.html")));
    ASSERT_TRUE(evaluate(ZQBridgeCore::pageScript()).toBool());
    // While the first messages wait for their turn, deferral is switched off
    // and another message arrives between two of them (here from a microtask,
    // as a delivery from native code can come between two timers).
    evaluate(R"((function () {
        var b = WebViewJavascriptBridge;
        window.order = [];
        b.registerHandler('rec', function (d) {
            window.order.push(d.n);
            if (d.n === 1)
                Promise.resolve().then(function () {
                    b._handleMessageFromNative('{"handlerName":"rec","data":{"n":3}}');
                });
        });
        b._handleMessageFromNative('{"handlerName":"_disableJavascriptAlertBoxSafetyTimeout"}');
        b._handleMessageFromNative('{"handlerName":"rec","data":{"n":1}}');
        b._handleMessageFromNative('{"handlerName":"rec","data":{"n":2}}');
        return true;
    })())");
    const auto order = [&] {
        return QString::fromUtf8(
            QJsonDocument(evaluate("JSON.stringify(window.order)").toArray()).toJson(QJsonDocument::Compact));
    };
    ASSERT_TRUE(waitUntil([&] { return order().count(u',') == 2; }));
    EXPECT_EQ(order(), "[1,2,3]");

    // Once nothing waits, messages are handled at once.
    evaluate(R"(WebViewJavascriptBridge._handleMessageFromNative('{"handlerName":"rec","data":{"n":4}}'))");
    EXPECT_EQ(order(), "[1,2,3,4]");
}

TEST_F(BridgeBrowser, PagesOutsideThePlatformGetNoBridge) {
    bool called = false;
    bridge->registerHandler("echo", [&](const QJsonValue&, const ZQBridgeReply&) { called = true; });
    // The same server under another host name is not a platform host.
    load(QUrl(QStringLiteral("http://localhost:%1/pages/bridge.html?echo=%7B%7D").arg(platform.port())));
    // A span in which the page may get no bridge.
    QTest::qWait(1500);
    EXPECT_FALSE(results()["ready"].toBool());
    EXPECT_FALSE(called);
}

} // namespace
