// The page states made for the platform's pages.
#include "classroom/states/ZQPageStates.h"
#include "ClassRoomTestSupport.h"
#include "ZQTestEnvironment.h"

#include <gtest/gtest.h>

namespace {

TEST(PageStates, ClassroomStateTakesItsIdFromTheUrl) {
    ZQTestEnvironment env;
    const ZQStateContext context{env.qos, env.notifications, env.preClassTest};
    ClassRoomTestServices classRoom(env);
    // The escaped space in classroom_id has to come out decoded, so a%20b gives the room id "a b".
    // The closing true is the value isReload() reports.
    ZQClassRoomState state("https://p.example/classroom.html?nativeType=0&classroom_id=a%20b", nullptr,
                           nullptr, context, classRoom.services, true);
    EXPECT_TRUE(state.isClassroom());
    EXPECT_EQ(state.roomId(), "a b");
    EXPECT_TRUE(state.isReload());
    ZQStudentHomeState home("https://p.example/students/home", nullptr, nullptr, context,
                            classRoom.services.deviceTest);
    // This URL carries no classroom_id, so the room id stays empty rather than falling back to
    // some default.
    EXPECT_FALSE(home.isClassroom());
    EXPECT_TRUE(home.roomId().isEmpty());
}

} // namespace
