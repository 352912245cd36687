// The page bridge in the real embedded browser, against pages of the local platform.
#include "web/bridge/ZQWebViewJavascriptBridge.h"
#include "LocalPlatform.h"
#include "TestSupport.h"
#include "platform/settings/ZQSettings.h"
#include "web/bridge/ZQBridgeCore.h"
#include "web/bridge/ZQJSBridgeEvent.h"
#include "web/bridge/ZQWebPage.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>
#include <QUrlQuery>
#include <QWebEngineProfile>
#include <gtest/gtest.h>

namespace {

const QString Tricky = QStringLiteral("quote \" apostrophe ' backslash \\ \\n newline \n return \r "
                                      "formfeed \f tab \t sep \u2028 para \u2029 </script> 汉字 😀");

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
        EXPECT_TRUE(TestSupport::waitFor([&] { return done; }));
        return QJsonDocument::fromJson(("[" + result.toString() + "]").toUtf8()).array().first();
    }
    QJsonObject results() { return evaluate("JSON.stringify(window.results || null)").toObject(); }
    bool waitForResults(const std::function<bool(const QJsonObject&)>& condition, int timeoutMs = 15000) {
        return TestSupport::waitFor([&] { return condition(results()); }, timeoutMs);
    }
    void load(const QUrl& url) {
        bool finished = false;
        auto connection =
            QObject::connect(page, &QWebEnginePage::loadFinished, [&](bool) { finished = true; });
        page->load(url);
        EXPECT_TRUE(TestSupport::waitFor([&] { return finished; }, 20000));
        QObject::disconnect(connection);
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
    ASSERT_TRUE(TestSupport::waitFor([&] { return !answers.isEmpty(); }));
    QTest::qWait(300);
    ASSERT_EQ(answers.size(), 1);
    EXPECT_EQ(answers.first()["answer"].toString(), "why!");
    EXPECT_EQ(bridge->core().storedReplyCount(), 0);

    // A call to a handler that native code does not have is never answered.
    QTest::qWait(300);
    EXPECT_FALSE(results()["unknownReplied"].toBool());
}

TEST_F(BridgeBrowser, EventsSentWhileANewDocumentLoadsReachIt) {
    load(QUrl(platform.pageUrl("bridge.html")));
    ASSERT_TRUE(waitForResults([](const QJsonObject& r) { return r["ready"].toBool(); }));

    // Replies the first document owes are dropped when the next one arrives.
    bridge->callHandler("nothingAnswers", QJsonObject{}, [](const QJsonValue&) {});
    EXPECT_EQ(bridge->core().storedReplyCount(), 1);

    page->load(QUrl(platform.pageUrl("bridge.html?second=1")));
    for (int i = 0; i < 20; ++i) {
        bridge->callHandler("nativeEvent", QJsonObject{{"n", i}});
        QTest::qWait(15);
    }
    ASSERT_TRUE(waitForResults([](const QJsonObject& r) {
        return r["ready"].toBool() && !r["received"].toArray().isEmpty() &&
               r["received"].toArray().last()["n"].toInt() == 19;
    }));
    // Those that reached the old document are gone with it; those that reached
    // the new one arrive once each and in order.
    const QJsonArray received = results()["received"].toArray();
    qDebug() << "received in new doc" << received.size() << received.first()["n"].toInt();
    for (qsizetype i = 1; i < received.size(); ++i)
        EXPECT_EQ(received[i]["n"].toInt(), received[i - 1]["n"].toInt() + 1);
    EXPECT_EQ(bridge->core().storedReplyCount(), 0);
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
    ASSERT_TRUE(TestSupport::waitFor([&] { return order().count(u',') == 2; }));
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
    QTest::qWait(1500);
    EXPECT_FALSE(results()["ready"].toBool());
    EXPECT_FALSE(called);
}

} // namespace
