// The teacher's timeslot requests and the version reminder.
#include "web/timeslots/ZQTimeslotsRequest.h"
#include "PlatformApi.h"
#include "RequestTestSupport.h"
#include "web/container/ZQDevRemindRequest.h"
#include "web/timeslots/ZQTimeslotUpdateRequest.h"

namespace {

TEST_F(PlatformRequestsTest, TimeslotsAndReminder) {
    auto timeslots = sendAndWait(ZQTimeslotsRequest::requestWithTeacherId(9001));
    ASSERT_FALSE(timeslots->error) << describe(timeslots->error);
    // The recorded request is read right after sendAndWait returns, because last() means the
    // newest one and another send in between would replace it.
    EXPECT_EQ(platform.requests().last().path(), "/teacher/api/v1/home/9001/timeslots");
    EXPECT_TRUE(timeslots->result.value<QJsonValue>().toObject().contains("data")); // the whole reply

    auto update =
        sendAndWait(ZQTimeslotUpdateRequest::requestWithTeacherId(9001, 5, QJsonObject{{"level", 2}}));
    ASSERT_FALSE(update->error) << describe(update->error);
    // A copy of the record, so that path and body below are checked on one and the same request.
    const PlatformRequest seen = platform.requests().last();
    EXPECT_EQ(seen.path(), "/teacher/api/v1/home/9001/timeslot/5/updateLevel");
    // The JSON object goes out as form text: level 2 becomes "level=2", not a JSON body.
    EXPECT_EQ(seen.body, "level=2");

    auto remind = sendAndWait(ZQRequest::requestWithParameters<ZQDevRemindRequest>());
    ASSERT_FALSE(remind->error) << describe(remind->error);
    // The reminder's result is compared whole, so an empty array passes but null or an empty
    // object does not.
    EXPECT_EQ(remind->result.value<QJsonValue>(), QJsonValue(QJsonArray()));
}

} // namespace
