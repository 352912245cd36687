// A business's events by class name, dispatched to its handler methods.
#include "web/events/ZQBaseBusiness.h"
#include "UnloadedBridgeFixture.h"
#include "web/bridge/ZQJSEventCenter.h"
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
    void decodeParams() override { fillWithInfo(params.toObject()); }
};
ZQ_REGISTER_JS_EVENT(TestHelloEvent)

class TestByeEvent : public ZQJSBridgeEvent {
    Q_GADGET
    ZQ_JS_EVENT("bye")
};
ZQ_REGISTER_JS_EVENT(TestByeEvent)

class TestBusiness : public ZQBaseBusiness {
    Q_OBJECT
public:
    using ZQBaseBusiness::ZQBaseBusiness;
    QStringList events;
    QStringList jsEvents() const override { return events; }
    Q_INVOKABLE void handleTestHelloEvent(ZQJSBridgeEventPtr event) {
        received.append(std::static_pointer_cast<TestHelloEvent>(event)->name);
    }
    QStringList received;
};

namespace {

using BaseBusiness = UnloadedBridgeFixture;

TEST_F(BaseBusiness, BusinessesReceiveEventsByClassNameWhileTheyLive) {
    auto* business = new TestBusiness(center);
    business->events = {"TestHelloEvent", "TestByeEvent", "NoSuchEvent"};
    business->ready();
    // A listed class without a handler method is registered all the same.
    EXPECT_EQ(bridge->eventNames(), (QStringList{"hello", "bye"}));
    pageSends({QJsonObject{{"handlerName", "hello"}, {"data", QJsonObject{{"name", "Di"}}}},
               QJsonObject{{"handlerName", "bye"}}});
    EXPECT_EQ(business->received, QStringList{"Di"});

    delete business;
    pageSends({QJsonObject{{"handlerName", "hello"}}}); // dropped, no crash
    SUCCEED();
}

} // namespace

#include "ZQBaseBusinessTest.moc"
