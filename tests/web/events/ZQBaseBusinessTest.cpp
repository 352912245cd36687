// A business's page events, each routed to its handler method.
#include "web/events/ZQBaseBusiness.h"
#include "UnloadedBridgeFixture.h"
#include "web/bridge/ZQJSEventCenter.h"

#include <QJsonArray>
#include <gtest/gtest.h>

class TestHelloEvent : public ZQJSBridgeEvent {
    Q_GADGET
    ZQ_JS_EVENT("hello")
    Q_PROPERTY(QString name MEMBER name)
public:
    QString name;
    void decodeParams() override { fillWithInfo(params.toObject()); }
};

class TestByeEvent : public ZQJSBridgeEvent {
    Q_GADGET
    ZQ_JS_EVENT("bye")
};

class TestBusiness : public ZQBaseBusiness {
    Q_OBJECT
public:
    using ZQBaseBusiness::ZQBaseBusiness;
    void handleTestHelloEvent(const std::shared_ptr<TestHelloEvent>& event) { received << event->name; }
    void handleTestByeEvent(const std::shared_ptr<TestByeEvent>& event) {
        received << event->classEventKey();
    }
    QStringList received;

protected:
    void routeJSEvents(ZQJSEventCenter& center) override {
        ZQJSEventRoutes(center, *this)
            .on<TestByeEvent>(&TestBusiness::handleTestByeEvent)
            .on<TestHelloEvent>(&TestBusiness::handleTestHelloEvent);
    }
};

namespace {

// A route compiles only when its handler takes the route's own event class.
template <class Event, class Handler>
constexpr bool routable = requires(ZQJSEventRoutes<TestBusiness>& routes, Handler handler) {
    routes.template on<Event>(handler);
};
static_assert(routable<TestHelloEvent, decltype(&TestBusiness::handleTestHelloEvent)>);
static_assert(!routable<TestByeEvent, decltype(&TestBusiness::handleTestHelloEvent)>);
static_assert(!routable<ZQJSBridgeEvent, decltype(&TestBusiness::handleTestHelloEvent)>);

using BaseBusiness = UnloadedBridgeFixture;

TEST_F(BaseBusiness, EachRoutedEventReachesItsHandlerWhileTheBusinessLives) {
    auto* business = new TestBusiness(center);
    EXPECT_TRUE(bridge->eventNames().isEmpty()); // nothing before it is made ready
    business->ready();
    EXPECT_EQ(bridge->eventNames(), (QStringList{"bye", "hello"}));

    pageSends({QJsonObject{{"handlerName", "hello"}, {"data", QJsonObject{{"name", "Di"}}}},
               QJsonObject{{"handlerName", "unrouted"}}, QJsonObject{{"handlerName", "bye"}},
               QJsonObject{{"handlerName", "hello"}, {"data", QJsonObject{{"name", "Li"}}}}});
    // In the page's order, each as its own class; a name without a route reaches no one.
    EXPECT_EQ(business->received, (QStringList{"Di", "bye", "Li"}));

    delete business;
    pageSends({QJsonObject{{"handlerName", "hello"}, {"data", QJsonObject{{"name", "late"}}}},
               QJsonObject{{"handlerName", "bye"}}}); // dropped, no crash
    SUCCEED();
}

} // namespace

#include "ZQBaseBusinessTest.moc"
