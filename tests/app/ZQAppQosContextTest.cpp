// The program's QoS context takes its classroom id from the classroom context,
// so classroom records are made exactly while the user is in a classroom.
#include "ZQAppQosContext.h"
#include "ZQTestEnvironment.h"
#include "cache/audio/ZQNoAudioFileManager.h"
#include "classroom/context/ZQClassroomContext.h"
#include "network/qos/ZQQosEvent.h"
#include "network/time/ZQTimeNow.h"

#include <gtest/gtest.h>

namespace {

TEST(AppQosContext, ClassroomRecordsFollowTheClassroomContext) {
    ZQTestEnvironment env;
    env.login(4242, ZQUserManager::Student);
    ZQTimeNow time(env.sender, env.user);
    ZQClassroomContext classroom(std::make_unique<ZQNoAudioFileManager>());
    const ZQAppQosContext context(env.user, classroom, time, env.location, [] { return ZQQosPingDelays(); });

    EXPECT_TRUE(context.classroomId().isEmpty());
    EXPECT_FALSE(ZQSQosEvent::initEventForClassroom(context, "ENTER")) << "no classroom, no record";

    classroom.setClassroomId("room-9");
    EXPECT_EQ(context.classroomId(), "room-9");
    const auto record = ZQSQosEvent::initEventForClassroom(context, "ENTER");
    ASSERT_TRUE(record);
    EXPECT_EQ(record->params.value("classroom_id").toString(), "room-9");
    EXPECT_EQ(context.userId(), 4242u);
}

} // namespace
