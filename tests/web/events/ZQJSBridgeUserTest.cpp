#include "web/events/classroom/models/ZQJSBridgeUser.h"
#include "EventTestSupport.h"
#include "web/events/classroom/models/ZQJSVideoLine.h"

using namespace EventTest;

namespace {

TEST(BridgeUser, SameParticipantBySameUserId) {
    const auto a = ZQBaseObject::initWithInfo<ZQJSBridgeUser>(json(R"({"uid": 5, "x": 1, "username": "A"})"));
    const auto b = ZQBaseObject::initWithInfo<ZQJSBridgeUser>(json(R"({"uid": 5, "x": 9, "role": 1})"));
    const auto c = ZQBaseObject::initWithInfo<ZQJSBridgeUser>(json(R"({"uid": 6, "x": 1, "username": "A"})"));
    EXPECT_TRUE(a->isEqual(*b));
    EXPECT_FALSE(a->isEqual(*c));
    EXPECT_EQ(qHash(*a), qHash(*b));
    EXPECT_EQ(qHash(*a), qHash(quint64(5)));
    // A model of another class is never the same participant.
    ZQJSVideoLine line;
    EXPECT_FALSE(a->isEqual(line));
}

// Field-by-field equality still sees a changed frame, so a refilled user takes it.
TEST(BridgeUser, RefillTakesAChangedFrame) {
    auto event = room(R"({"users": [{"uid": 5, "x": 1}]})");
    event->params = json(R"({"users": [{"uid": 5, "x": 2}]})");
    event->decodeParams();
    ASSERT_TRUE(event->users);
    ASSERT_EQ(event->users->size(), 1);
    EXPECT_EQ(event->users->at(0).x, 2);
}

} // namespace
