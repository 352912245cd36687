// The native classroom page's room: the whole parameters become the room model.
#include "classroom/room/ZQJSEnterNativeRoomEvent.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {

// Looks the event class up by name, makes an instance, assigns the raw parameters and then decodes
// them, in that order because decoding works on what was assigned. The tests look at the roomInfo
// that results: present for a JSON object, even one with fields of the wrong kind, and unset for
// the other kinds of value.
std::shared_ptr<ZQJSEnterNativeRoomEvent> decoded(const QJsonValue& params) {
    const auto cls = ZQJSEventClass::named("ZQJSEnterNativeRoomEvent");
    EXPECT_TRUE(cls);
    EXPECT_EQ(cls->eventKey, "enterNativeRoom");
    auto event = std::static_pointer_cast<ZQJSEnterNativeRoomEvent>(cls->make());
    event->params = params;
    event->decodeParams();
    return event;
}

TEST(EnterNativeRoomEvent, TheParametersAreTheRoom) {
    const QJsonObject params = QJsonDocument::fromJson(R"({"roomid": "r-9", "userid": 12, "role": 2,
        "teacher": {"id": 1, "username": "Ms T"}, "students": [{"id": 12, "username": "Kid", "seatNo": 1}],
        "videoLine": {"sdkType": "TENCENT"}})")
                                   .object();
    const auto event = decoded(params);
    ASSERT_TRUE(event->roomInfo);
    EXPECT_EQ(event->roomInfo->channelId, "r-9");
    EXPECT_EQ(event->roomInfo->userid(), 12u);
    ASSERT_TRUE(event->roomInfo->teacher());
    EXPECT_EQ(event->roomInfo->teacher()->userid, 1u);
    ASSERT_EQ(event->roomInfo->students().size(), 1);
    EXPECT_EQ(event->roomInfo->students().first().username, "Kid");
}

TEST(EnterNativeRoomEvent, AnythingButAnObjectGivesNoRoom) {
    // Null, undefined, a text and a list. The list holds an object, yet it is not unwrapped to
    // reach that object.
    for (const QJsonValue& params : {QJsonValue(), QJsonValue(QJsonValue::Undefined), QJsonValue("r-9"),
                                     QJsonValue(QJsonArray{QJsonObject{}})}) {
        EXPECT_FALSE(decoded(params)->roomInfo);
    }
    // An object of the wrong shape is still a room, with what could be read.
    const auto odd = decoded(QJsonObject{{"roomid", QJsonArray{}}, {"students", "all"}, {"teacher", 5}});
    // Stops the test when there is no room, since the next lines dereference it.
    ASSERT_TRUE(odd->roomInfo);
    // A list cannot be read as the room's id, so channelId keeps its empty default.
    EXPECT_TRUE(odd->roomInfo->channelId.isEmpty());
    EXPECT_TRUE(odd->roomInfo->students().isEmpty());
}

} // namespace
