// The bridge protocol without a browser: a fake page host records every script
// and answers as a page would.
#include "web/bridge/ZQBridgeCore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// Undoes the script-string escaping, so tests can read what a script carried.
QString unescape(const QString& text) {
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const QChar next = text[++i];
        if (next == 'n')
            out += '\n';
        else if (next == 'r')
            out += '\r';
        else if (next == 'f')
            out += '\f';
        else if (next == 'u') {
            out += QChar(text.mid(i + 1, 4).toUShort(nullptr, 16));
            i += 4;
        } else
            out += next;
    }
    return out;
}

class FakePage : public ZQBridgeScriptHost {
public:
    struct Call {
        QString script;
        std::function<void(const QVariant&)> done;
    };
    void evaluateScript(const QString& script, std::function<void(const QVariant&)> done) override {
        calls.append({script, std::move(done)});
    }
    // Answers every waiting script: page script → installed; dispatches → open.
    void answerAll(bool documentHasOpenBridge = true) {
        while (!calls.isEmpty()) {
            Call call = calls.takeFirst();
            if (call.script == ZQBridgeCore::pageScript()) {
                call.done(!hasBridge);
                hasBridge = true;
            } else if (call.script.contains("_fetchQueue")) {
                call.done(pageQueue);
            } else {
                const bool delivered = documentHasOpenBridge || call.script.contains("b._open()");
                if (delivered)
                    delivered_.append(messagesIn(call.script));
                call.done(delivered);
            }
        }
    }
    static QList<QJsonObject> messagesIn(const QString& script) {
        QList<QJsonObject> messages;
        static const QRegularExpression quoted(R"('((?:[^'\\]|\\.)*)')");
        auto it = quoted.globalMatch(script);
        while (it.hasNext())
            messages.append(QJsonDocument::fromJson(unescape(it.next().captured(1)).toUtf8()).object());
        return messages;
    }
    QList<QJsonObject> delivered() const { return delivered_; }

    QList<Call> calls;
    QList<QJsonObject> delivered_;
    bool hasBridge = false;
    QString pageQueue;
};

class BridgeCore : public ::testing::Test {
protected:
    void SetUp() override { core.reset(); }
    void loadBridge() {
        core.handleBridgeUrl(QUrl("https://__bridge_loaded__"));
        page.answerAll();
    }
    QStringList deliveredNames() const {
        QStringList names;
        for (const QJsonObject& m : page.delivered())
            names.append(m["handlerName"].toString());
        return names;
    }
    FakePage page;
    ZQBridgeCore core{&page};
};

TEST(BridgeEscaping, EscapesForASingleQuotedScriptString) {
    const struct {
        QString in, out;
    } cases[] = {
        {R"(a\b)", R"(a\\b)"},
        {R"("q")", R"(\"q\")"},
        {"it's", R"(it\'s)"},
        {"a\nb\rc\fd", R"(a\nb\rc\fd)"},
        {QString(QChar(0x2028)) + QChar(0x2029), R"(\u2028\u2029)"},
        {R"(\n)", R"(\\n)"}, // an escaped newline in JSON text stays two characters
        {"plain 汉字", "plain 汉字"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZQBridgeCore::escapeForScript(c.in), c.out) << c.in.toStdString();
}

TEST(BridgeUrls, RecognisesOnlyItsOwnCommands) {
    const struct {
        const char* url;
        bool bridge, loaded, queue;
    } cases[] = {
        {"https://__bridge_loaded__", true, true, false},
        {"HTTPS://__BRIDGE_LOADED__/", true, true, false},
        {"https://__wvjb_queue_message__", true, false, true},
        {"wvjbscheme://__wvjb_queue_message__", true, false, true},
        {"http://__bridge_loaded__", false, false, false},
        {"https://example.com/__bridge_loaded__", false, false, false},
        {"wvjbscheme://other", false, false, false},
    };
    for (const auto& c : cases) {
        const QUrl url(QString::fromLatin1(c.url));
        EXPECT_EQ(ZQBridgeCore::isBridgeUrl(url), c.bridge) << c.url;
        EXPECT_EQ(ZQBridgeCore::isBridgeLoadedUrl(url), c.loaded) << c.url;
        EXPECT_EQ(ZQBridgeCore::isQueueMessageUrl(url), c.queue) << c.url;
    }
}

TEST_F(BridgeCore, MessagesWaitForThePageScriptAndKeepTheirOrder) {
    core.callHandler("first", QJsonObject{{"n", 1}});
    core.callHandler("second", QJsonValue(QJsonValue::Undefined), [](const QJsonValue&) {});
    core.callHandler("third", QJsonArray{1, 2});
    EXPECT_TRUE(page.calls.isEmpty());

    loadBridge();
    EXPECT_FALSE(core.isStartupQueueOpen());
    EXPECT_EQ(deliveredNames(),
              (QStringList{"_disableJavascriptAlertBoxSafetyTimeout", "first", "second", "third"}));
    const QList<QJsonObject> m = page.delivered();
    EXPECT_EQ(m[1]["data"].toObject()["n"].toInt(), 1);
    EXPECT_FALSE(m[2].contains("data"));
    EXPECT_EQ(m[2]["callbackId"].toString(), "objc_cb_1");
    EXPECT_FALSE(m[3].contains("callbackId"));

    // After the script is in, messages go out at once.
    core.callHandler("fourth", QJsonValue(QJsonValue::Undefined), [](const QJsonValue&) {});
    page.answerAll();
    EXPECT_EQ(page.delivered().last()["callbackId"].toString(), "objc_cb_2");
}

TEST_F(BridgeCore, RepliesReachTheirSenderOnceAndIgnoredRepliesKeepNothing) {
    loadBridge();
    QList<QJsonValue> answers;
    core.callHandler("ask", QJsonValue(QJsonValue::Undefined),
                     [&](const QJsonValue& v) { answers.append(v); });
    core.callHandlerIgnoringReply("event", QJsonObject{});
    page.answerAll();
    EXPECT_EQ(core.storedReplyCount(), 1);
    EXPECT_TRUE(page.delivered().last().contains("callbackId"));

    page.pageQueue = R"([{"handlerName":"ask","responseId":"objc_cb_1","responseData":{"a":1}},
                        {"responseId":"objc_cb_1","responseData":"again"},
                        {"responseId":"objc_cb_2","responseData":"ignored"},
                        {"responseId":"objc_cb_99"}])";
    core.handleBridgeUrl(QUrl("https://__wvjb_queue_message__"));
    page.answerAll();
    ASSERT_EQ(answers.size(), 1);
    EXPECT_EQ(answers.first().toObject()["a"].toInt(), 1);
    EXPECT_EQ(core.storedReplyCount(), 0);
}

TEST_F(BridgeCore, PageCallsReachHandlersAndAnswerWithTheirId) {
    loadBridge();
    QList<QJsonValue> seen;
    core.registerHandler("echo", [&](const QJsonValue& data, const ZQBridgeReply& reply) {
        seen.append(data);
        reply(data);
    });
    core.registerHandler("silent", [&](const QJsonValue& data, const ZQBridgeReply& reply) {
        seen.append(data);
        reply(QJsonValue(QJsonValue::Undefined));
    });
    page.pageQueue = R"([{"handlerName":"echo","data":{"x":"y"},"callbackId":"cb_7"},
                        {"handlerName":"silent","callbackId":"cb_8"},
                        {"handlerName":"echo","data":3}])";
    core.handleBridgeUrl(QUrl("https://__wvjb_queue_message__"));
    page.answerAll();

    ASSERT_EQ(seen.size(), 3);
    EXPECT_TRUE(seen[1].isNull()); // no data arrives as null
    // Only the messages with a callback id are answered.
    const QList<QJsonObject> replies = page.delivered().mid(1);
    ASSERT_EQ(replies.size(), 2);
    EXPECT_EQ(replies[0]["responseId"].toString(), "cb_7");
    EXPECT_EQ(replies[0]["responseData"].toObject()["x"].toString(), "y");
    EXPECT_EQ(replies[1]["responseId"].toString(), "cb_8");
    EXPECT_TRUE(replies[1].contains("responseData"));
    EXPECT_TRUE(replies[1]["responseData"].isNull());
}

TEST_F(BridgeCore, MalformedPageAnswersAreDropped) {
    loadBridge();
    int calls = 0;
    core.registerHandler("h", [&](const QJsonValue&, const ZQBridgeReply&) { ++calls; });
    const QString inputs[] = {
        "",
        "not json",
        "{\"handlerName\":\"h\"}", // an object, not a list
        "\"text\"",
        "[1, \"two\", null, [], true]", // elements that are not objects
        "[{\"handlerName\":\"nobody\"}]",
        "[{\"responseId\":\"unknown\"}]",
        "[{\"handlerName\":\"h\"}] [] ", // trailing garbage
        "[{\"handlerName\":\"h\"}], [1]",
        QString(ZQBridgeCore::MaxPageMessageBytes + 1, 'x'),
    };
    for (const QString& input : inputs)
        core.handleMessagesFromPage(input);
    EXPECT_EQ(calls, 0);
    // One good message in a list of bad ones still arrives.
    core.handleMessagesFromPage(R"([7, {"handlerName":"h"}, "x"])");
    EXPECT_EQ(calls, 1);
}

TEST_F(BridgeCore, ANewDocumentGetsWhatWasSentWhileItLoaded) {
    loadBridge();
    core.callHandler("old", QJsonValue(QJsonValue::Undefined), [](const QJsonValue&) {});
    page.answerAll();
    EXPECT_EQ(core.storedReplyCount(), 1);

    // The next document has not loaded the page script: the page refuses.
    page.hasBridge = false;
    for (int i = 0; i < 3; ++i)
        core.callHandler("event", QJsonObject{{"n", i}});
    page.answerAll(false);
    EXPECT_TRUE(core.isStartupQueueOpen());
    // Replies owed by the old document are gone.
    EXPECT_EQ(core.storedReplyCount(), 0);
    core.callHandler("event", QJsonObject{{"n", 3}});
    EXPECT_TRUE(page.calls.isEmpty());

    const qsizetype before = page.delivered().size();
    loadBridge();
    const QList<QJsonObject> after = page.delivered().mid(before);
    ASSERT_EQ(after.size(), 5);
    EXPECT_EQ(after[0]["handlerName"].toString(), "_disableJavascriptAlertBoxSafetyTimeout");
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(after[i + 1]["data"].toObject()["n"].toInt(), i);
}

TEST_F(BridgeCore, AFlushWaitsForDispatchesStillUnderWay) {
    loadBridge();
    page.hasBridge = false;
    core.callHandler("event", QJsonObject{{"n", 0}});
    core.callHandler("event", QJsonObject{{"n", 1}});
    // The new document loads its script before the page refused the two.
    core.handleBridgeUrl(QUrl("https://__bridge_loaded__"));
    ASSERT_EQ(page.calls.size(), 3);
    std::swap(page.calls[0], page.calls[2]); // the page script's answer comes first
    std::swap(page.calls[1], page.calls[2]);
    page.calls[0].done(true);
    page.hasBridge = true;
    page.calls.removeFirst();
    core.callHandler("event", QJsonObject{{"n", 2}}); // waits behind the refused ones
    page.answerAll(false);
    QList<int> order;
    for (const QJsonObject& m : page.delivered())
        if (m["handlerName"].toString() == "event")
            order.append(m["data"].toObject()["n"].toInt());
    EXPECT_EQ(order, (QList<int>{0, 1, 2}));
}

TEST_F(BridgeCore, TheStartupQueueIsBounded) {
    for (int i = 0; i < ZQBridgeCore::MaxQueuedMessages + 10; ++i)
        core.callHandler("e", QJsonObject{{"n", i}}, [](const QJsonValue&) {});
    EXPECT_EQ(core.storedReplyCount(), ZQBridgeCore::MaxQueuedMessages);
    loadBridge();
    EXPECT_EQ(deliveredNames().count("e"), ZQBridgeCore::MaxQueuedMessages);
    EXPECT_EQ(page.delivered().last()["data"].toObject()["n"].toInt(), ZQBridgeCore::MaxQueuedMessages + 9);
}

} // namespace
