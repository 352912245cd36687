// Event classes registered on a bridge and events sent to the page.
#include "web/bridge/ZQJSEventCenter.h"
#include "UnloadedBridgeFixture.h"
#include "web/bridge/ZQWebPage.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QWebEngineProfile>
#include <gtest/gtest.h>

class TestHelloEvent : public ZQJSBridgeEvent {
    Q_GADGET
    ZQ_JS_EVENT("hello")
    Q_PROPERTY(QString name MEMBER name)
public:
    QString name;
    // Counts the decodes of this one event, so a test can tell that a message was decoded exactly
    // once.
    int decodeCalls = 0;
    void decodeParams() override {
        ++decodeCalls;
        fillWithInfo(params.toObject());
    }
    // Replaces params as a whole, so anything put there before sending is lost and only name goes
    // out.
    void encodeParams() override { params = QJsonObject{{"name", name}}; }
};
ZQ_REGISTER_JS_EVENT(TestHelloEvent)

class TestOtherHelloEvent : public ZQJSBridgeEvent {
    // Shares the wire name of TestHelloEvent on purpose, so that two classes compete for the same
    // message.
    Q_GADGET
    ZQ_JS_EVENT("hello")
};
ZQ_REGISTER_JS_EVENT(TestOtherHelloEvent)

class TestByeEvent : public ZQJSBridgeEvent {
    Q_GADGET
    ZQ_JS_EVENT("bye")
};
ZQ_REGISTER_JS_EVENT(TestByeEvent)

namespace {

using EventCenter = UnloadedBridgeFixture;

TEST_F(EventCenter, EachMessageMakesANewDecodedEventWithItsReply) {
    QList<std::shared_ptr<TestHelloEvent>> events;
    center->registerJSEvent<TestHelloEvent>(
        [&](const std::shared_ptr<TestHelloEvent>& e) { events.append(e); });
    // Only the first message has a callbackId; the second shows that a message without one is
    // still delivered as an event.
    pageSends(
        {QJsonObject{{"handlerName", "hello"}, {"data", QJsonObject{{"name", "Ann"}}}, {"callbackId", "c1"}},
         QJsonObject{{"handlerName", "hello"}, {"data", QJsonObject{{"name", "Bob"}}}}});
    ASSERT_EQ(events.size(), 2);
    EXPECT_NE(events[0], events[1]);
    EXPECT_EQ(events[0]->name, "Ann");
    EXPECT_EQ(events[0]->decodeCalls, 1);
    // A received event leaves eventName empty although it arrived as "hello"; the class already
    // tells which event it is.
    EXPECT_TRUE(events[0]->eventName.isEmpty());
    EXPECT_TRUE(bool(events[0]->handler));
    EXPECT_EQ(events[1]->name, "Bob");
}

TEST_F(EventCenter, ALaterRegistrationOfTheWireNameWinsAndNamesStayUnique) {
    int first = 0, second = 0;
    center->registerJSEvent<TestHelloEvent>([&](const auto&) { ++first; });
    center->registerJSEvent<TestByeEvent>([](const auto&) {});
    // Takes over "hello" from TestHelloEvent but keeps its place in the list, so the names stay
    // hello, bye and not bye, hello or hello twice.
    center->registerJSEvent<TestOtherHelloEvent>([&](const auto&) { ++second; });
    pageSends({QJsonObject{{"handlerName", "hello"}}});
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(bridge->eventNames(), (QStringList{"hello", "bye"}));

    // Removal goes by wire name: this drops "hello" even though TestOtherHelloEvent registered it
    // last. Registering it again then puts it at the end, after "bye".
    center->unRegisterJSEvent<TestHelloEvent>();
    EXPECT_EQ(bridge->eventNames(), QStringList{"bye"});
    center->registerJSEvent<TestHelloEvent>([](const auto&) {});
    EXPECT_EQ(bridge->eventNames(), (QStringList{"bye", "hello"}));
}

TEST_F(EventCenter, ACentreWithoutABridgeDoesNothing) {
    QObject notABridge;
    // The parent is a plain QObject, so the centre finds no bridge, and registering and sending
    // must both return without effect.
    ZQJSEventCenter idle(&notABridge);
    EXPECT_EQ(idle.bridge(), nullptr);
    idle.registerJSEvent<TestHelloEvent>([](const auto&) {});
    idle.sendJSEvent(std::make_shared<TestHelloEvent>());
    EXPECT_TRUE(bridge->eventNames().isEmpty());
}

TEST_F(EventCenter, SentEventsAreStampedEncodedAndExpectNoAnswer) {
    auto event = std::make_shared<TestHelloEvent>();
    event->eventName = TestHelloEvent::eventKey();
    event->name = "Cy";
    // Taken before the send in milliseconds, as a lower bound for the stamp; an event left
    // unstamped at zero would fail the comparison.
    const double before = double(QDateTime::currentMSecsSinceEpoch());
    center->sendJSEvent(event);
    EXPECT_GE(event->timestamp, before);
    EXPECT_EQ(event->params.toObject()["name"].toString(), "Cy");
    // No reply function may stay stored for a sent event, since nothing would ever answer and
    // release it.
    EXPECT_EQ(bridge->core().storedReplyCount(), 0);
}

} // namespace

#include "ZQJSEventCenterTest.moc"
