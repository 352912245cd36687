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

// One main frame as the bridge sees it: the document it shows, whether that
// document has the page script and whether native code has opened it.
class FakePage : public ZQBridgeScriptHost {
public:
    static constexpr const char* Origin = "https://pages.example";

    struct Call {
        QString script;
        std::function<void(const QVariant&)> done;
    };
    void evaluateScript(const QString& script, std::function<void(const QVariant&)> done) override {
        calls.append({script, std::move(done)});
    }
    QString trustedOrigin() const override { return trusted ? QString::fromLatin1(Origin) : QString(); }

    // A new document of the given origin replaces the shown one.
    void newDocument(const QString& origin = QString::fromLatin1(Origin)) {
        documentOrigin = origin;
        hasBridge = false;
        open = false;
        pageQueue.clear();
    }
    // Answers the oldest waiting script as the document shown now would.
    void answerNext() {
        Call call = calls.takeFirst();
        const QStringList args = quotedIn(call.script);
        if (call.script == ZQBridgeCore::pageScript()) {
            call.done(!hasBridge);
            hasBridge = true;
        } else if (call.script.contains("_fetchQueue")) {
            ++fetches;
            if (args.value(0) != documentOrigin || !hasBridge) {
                call.done(QVariant());
                return;
            }
            const QString text = pageQueue.isEmpty() ? QStringLiteral("[]") : pageQueue.takeFirst();
            call.done(QVariantList{text, !pageQueue.isEmpty()});
        } else {
            const bool opening = call.script.contains("b._open()");
            if (args.value(0) != documentOrigin || !hasBridge || (!open && !opening)) {
                ++refusals;
                call.done(0);
                return;
            }
            open = true;
            evaluations.append(call.script);
            for (const QString& text : args.mid(1))
                delivered_.append(QJsonDocument::fromJson(text.toUtf8()).object());
            call.done(pageQueue.isEmpty() ? 1 : 2);
        }
    }
    void answerAll() {
        while (!calls.isEmpty())
            answerNext();
    }
    // The scripts waiting now are never answered: their frame went away.
    void loseAll() { calls.clear(); }

    static QStringList quotedIn(const QString& script) {
        QStringList texts;
        static const QRegularExpression quoted(R"('((?:[^'\\]|\\.)*)')");
        auto it = quoted.globalMatch(script);
        while (it.hasNext())
            texts.append(unescape(it.next().captured(1)));
        return texts;
    }
    QList<QJsonObject> delivered() const { return delivered_; }

    QList<Call> calls;
    QList<QJsonObject> delivered_;
    QStringList evaluations;
    bool trusted = true;
    QString documentOrigin = QString::fromLatin1(Origin);
    bool hasBridge = false;
    bool open = false;
    // Answers the page gives to successive fetches.
    QStringList pageQueue;
    int fetches = 0;
    int refusals = 0;
};

class BridgeCore : public ::testing::Test {
public:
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
    QList<int> deliveredNumbers(const QString& name = "event") const {
        QList<int> numbers;
        for (const QJsonObject& m : page.delivered())
            if (m["handlerName"].toString() == name)
                numbers.append(m["data"].toObject()["n"].toInt());
        return numbers;
    }
    // The page answers native message `callbackId` through its queue.
    void pageAnswers(const QString& callbackId, const QJsonValue& value) {
        page.pageQueue = {QString::fromUtf8(
            QJsonDocument(QJsonArray{QJsonObject{{"responseId", callbackId}, {"responseData", value}}})
                .toJson(QJsonDocument::Compact))};
        core.handleBridgeUrl(QUrl("https://__wvjb_queue_message__"));
        page.answerAll();
    }
    ZQBridgeReply collect() {
        return [this](const QJsonValue& value) { answers.append(value); };
    }
    FakePage page;
    ZQBridgeCore core{&page};
    QList<QJsonValue> answers;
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

    page.pageQueue = {R"([{"handlerName":"ask","responseId":"objc_cb_1","responseData":{"a":1}},
                        {"responseId":"objc_cb_1","responseData":"again"},
                        {"responseId":"objc_cb_2","responseData":"ignored"},
                        {"responseId":"objc_cb_99"}])"};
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
    page.pageQueue = {R"([{"handlerName":"echo","data":{"x":"y"},"callbackId":"cb_7"},
                        {"handlerName":"silent","callbackId":"cb_8"},
                        {"handlerName":"echo","data":3}])"};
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
    page.newDocument();
    for (int i = 0; i < 3; ++i)
        core.callHandler("event", QJsonObject{{"n", i}});
    page.answerAll();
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

TEST_F(BridgeCore, AFlushWaitsForDeliveriesTheNewDocumentHasNotAnswered) {
    loadBridge();
    page.newDocument();
    // The new document asks for the page script, and two events are sent
    // before the frame has run it: the frame runs the script, then refuses the
    // two, which come before native code has opened the script.
    core.handleBridgeUrl(QUrl("https://__bridge_loaded__"));
    core.callHandler("event", QJsonObject{{"n", 0}});
    core.callHandler("event", QJsonObject{{"n", 1}});
    ASSERT_EQ(page.calls.size(), 3);
    page.answerNext();
    core.callHandler("event", QJsonObject{{"n", 2}}); // waits behind the refused ones
    page.answerAll();
    EXPECT_EQ(page.refusals, 2);
    EXPECT_EQ(deliveredNumbers(), (QList<int>{0, 1, 2}));
}

TEST_F(BridgeCore, ARefusedMessageKeepsItsReplyForTheNewDocument) {
    // However the new document refused it, a message sent with a reply
    // function gets the new document's answer.
    const struct {
        const char* name;
        std::function<void(BridgeCore&)> send;
    } cases[] = {{"alone", [](BridgeCore& t) { t.core.callHandler("ask", QJsonObject{}, t.collect()); }},
                 {"behind other messages still under way",
                  [](BridgeCore& t) {
                      for (int i = 0; i < 3; ++i)
                          t.core.callHandler("event", QJsonObject{{"n", i}});
                      t.core.callHandler("ask", QJsonObject{}, t.collect());
                      t.core.callHandler("event", QJsonObject{{"n", 3}});
                  }},
                 {"in the startup delivery", [](BridgeCore& t) {
                      t.core.callHandler("ask", QJsonObject{}, t.collect());
                      t.page.answerAll();
                      // The document takes the page script; before it runs the startup
                      // delivery, yet another document replaces it.
                      t.core.handleBridgeUrl(QUrl("https://__bridge_loaded__"));
                      t.page.answerNext();
                      t.page.newDocument();
                  }}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakePage fresh;
        std::swap(page, fresh);
        core.reset();
        answers.clear();
        loadBridge();
        page.newDocument();
        c.send(*this);
        page.answerAll();
        EXPECT_TRUE(core.isStartupQueueOpen());
        loadBridge();
        QString askId;
        for (const QJsonObject& m : page.delivered())
            if (m["handlerName"].toString() == "ask")
                askId = m["callbackId"].toString();
        ASSERT_FALSE(askId.isEmpty());
        pageAnswers(askId, "yes");
        EXPECT_EQ(answers, QList<QJsonValue>{QJsonValue("yes")});
        EXPECT_EQ(core.storedReplyCount(), 0);
    }
}

TEST_F(BridgeCore, DeliveriesLostWithTheirFrameDoNotHoldBackTheNextDocument) {
    loadBridge();
    core.callHandler("event", QJsonObject{{"n", 0}});
    core.callHandler("ask", QJsonObject{}, collect());
    // The document goes with its frame, and the frame never answers what it
    // was given; the next document comes in a frame of its own.
    page.loseAll();
    page.newDocument();
    core.callHandler("event", QJsonObject{{"n", 1}});
    page.answerAll();
    loadBridge();
    core.callHandler("event", QJsonObject{{"n", 2}});
    page.answerAll();
    EXPECT_EQ(deliveredNumbers(), (QList<int>{1, 2}));
    EXPECT_FALSE(core.isStartupQueueOpen());
    // The lost document owed the answer: nothing waits for it any more.
    EXPECT_EQ(core.storedReplyCount(), 0);
}

TEST_F(BridgeCore, WhatWasUnderWayWhenTheRenderProcessEndedReachesTheNextDocument) {
    loadBridge();
    core.callHandler("event", QJsonObject{{"n", 0}});
    page.answerAll();
    core.callHandler("event", QJsonObject{{"n", 1}});
    core.callHandler("ask", QJsonObject{}, collect());
    const QList<FakePage::Call> unanswered = page.calls;
    page.loseAll();
    core.renderProcessEnded();
    EXPECT_TRUE(core.isStartupQueueOpen());
    core.callHandler("event", QJsonObject{{"n", 2}});
    EXPECT_TRUE(page.calls.isEmpty());

    // The container reloads the page; the dead renderer's scripts are answered
    // with nothing only when the page goes away, long after.
    page.newDocument();
    loadBridge();
    for (const FakePage::Call& call : unanswered)
        call.done(QVariant());
    core.callHandler("event", QJsonObject{{"n", 3}});
    page.answerAll();
    EXPECT_EQ(deliveredNumbers(), (QList<int>{0, 1, 2, 3}));

    QString askId;
    for (const QJsonObject& m : page.delivered())
        if (m["handlerName"].toString() == "ask")
            askId = m["callbackId"].toString();
    pageAnswers(askId, 7);
    EXPECT_EQ(answers, QList<QJsonValue>{QJsonValue(7)});
}

TEST_F(BridgeCore, OnlyTheTrustedOriginIsTalkedTo) {
    loadBridge();
    int calls = 0;
    core.registerHandler("h", [&](const QJsonValue&, const ZQBridgeReply& reply) {
        ++calls;
        reply(QJsonValue());
    });

    // The main frame has changed to a page of another origin, with a bridge
    // object of its own, since the filter last looked: it takes nothing, and
    // what it queued is not read.
    page.newDocument("https://elsewhere.example");
    page.hasBridge = page.open = true;
    core.callHandler("ask", QJsonObject{}, collect());
    page.pageQueue = {R"([{"handlerName":"h","callbackId":"x"}])"};
    core.handleBridgeUrl(QUrl("https://__wvjb_queue_message__"));
    page.answerAll();
    EXPECT_EQ(page.refusals, 1);
    EXPECT_EQ(calls, 0);

    // Once the filter refuses the page shown, nothing is evaluated in it.
    page.trusted = false;
    core.callHandler("event", QJsonObject{{"n", 1}});
    core.handleBridgeUrl(QUrl("https://__wvjb_queue_message__"));
    EXPECT_TRUE(page.calls.isEmpty());

    // The next trusted document gets all of it, and answers the call.
    page.trusted = true;
    page.newDocument();
    loadBridge();
    EXPECT_EQ(deliveredNames().mid(1),
              (QStringList{"_disableJavascriptAlertBoxSafetyTimeout", "ask", "event"}));
    pageAnswers(page.delivered()[2]["callbackId"].toString(), "ok");
    EXPECT_EQ(answers, QList<QJsonValue>{QJsonValue("ok")});
    EXPECT_EQ(calls, 0);
}

TEST_F(BridgeCore, ThePageIsFetchedWhileItReportsWaitingMessages) {
    loadBridge();
    QList<int> seen;
    core.registerHandler("h", [&](const QJsonValue& data, const ZQBridgeReply& reply) {
        seen.append(data.toInt());
        reply(data);
    });
    // A native delivery finds the page with messages it has not told about;
    // the page gives them in two parts.
    page.pageQueue = {R"([{"handlerName":"h","data":1,"callbackId":"a"},{"handlerName":"h","data":2}])",
                      R"([{"handlerName":"h","data":3,"callbackId":"b"}])"};
    core.callHandler("event", QJsonObject{{"n", 0}});
    page.answerAll();
    EXPECT_EQ(seen, (QList<int>{1, 2, 3}));
    EXPECT_EQ(page.fetches, 2);
    // The answers to the calls of one fetch go to the page in one evaluation.
    EXPECT_EQ(page.evaluations.size(), 4);
    EXPECT_EQ(FakePage::quotedIn(page.evaluations[2]).size(), 2);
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
