// The room information from one host of the list.
#include "classroom/room/ZQRoomInfoRequest.h"
#include "PlatformApi.h"
#include "RequestTestSupport.h"
#include "classroom/room/ZQRoomInfo.h"

namespace {

TEST_F(PlatformRequestsTest, RoomInformationFromASwitchDomain) {
    auto request = ZQRoomInfoRequest::requestWithRoomID("c 1/x", "room-token");
    request->setSwitchDomain(QStringLiteral("127.0.0.1:%1").arg(platform.port()));
    // The test's classroom role is plain http; the host list takes that role's scheme.
    EXPECT_EQ(request->requestUrl(),
              QStringLiteral(
                  "http://127.0.0.1:%1/online-classroom/api/v1/classroom/c%201%2Fx/roomInfo?token=room-token")
                  .arg(platform.port()));
    auto outcome = sendAndWait(request);
    ASSERT_FALSE(outcome->error) << describe(outcome->error);
    // The reply's "data" made into the room.
    ASSERT_TRUE(outcome->result.canConvert<ZQRoomInfo>());
    const ZQRoomInfo room = outcome->result.value<ZQRoomInfo>();
    EXPECT_EQ(room, *ZQBaseObject::initWithInfo<ZQRoomInfo>(api->roomInfo));
    EXPECT_EQ(room.title, api->roomInfo.value("title").toString());
    EXPECT_EQ(room.userid(), quint64(api->roomInfo.value("userid").toInteger()));

    auto wrongToken = ZQRoomInfoRequest::requestWithRoomID("c1", "guess&token=room-token");
    wrongToken->setSwitchDomain(request->switchDomain());
    auto refused = sendAndWait(wrongToken);
    ASSERT_TRUE(refused->error);
    EXPECT_EQ(refused->error->code, ZQRequestError::StatusOutOfRange);
}

} // namespace
