// System facts without the tasks: the teacher-recruitment test's map, and
// the classroom upload that nothing calls.
#include "network/preclass/ZQSysInfoCollect.h"
#include "PreClassTestSupport.h"
#include "cache/audio/ZQNoAudioFileManager.h"
#include "classroom/context/ZQClassroomContext.h"
#include "network/device/ZQDeviceInfo.h"

namespace {

using SysInfoCollect = PreClassFixture;

// Covers the two ways of gathering system facts. runForTRTest returns a map built from the
// classroom's recorded rates, the location holder and the device readings; run instead posts a
// JSON body through the sender. The first test asks for the map before and after the same holder
// is filled, so both the absent and the present keys are seen. The second reads the requests the
// platform recorded once no exchange is open.
TEST_F(SysInfoCollect, RecruitmentFactsWithTheTeachersFiguresAndNoUnknownPlace) {
    ZQClassroomContext classroom(std::make_unique<ZQNoAudioFileManager>());
    // Five equal samples: the map must still give 24 and 800, so the figures are not summed, which
    // would give 120 and 4000.
    for (int i = 0; i < 5; ++i)
        classroom.recordFrAndBrForTeacher(24, 800);
    ZQLocationManager location;
    QVariantMap facts = ZQSysInfoCollect::runForTRTest(classroom, location);
    EXPECT_TRUE(QRegularExpression("^Mac OS X [0-9]+\\.[0-9]+\\.[0-9]+$")
                    .match(facts.value("os").toString())
                    .hasMatch());
    EXPECT_EQ(facts.value("FPS"), 24);
    EXPECT_EQ(facts.value("BPS"), 800);
    EXPECT_EQ(facts.value("Cpu"), ZQDeviceInfo::cpuModel());
    EXPECT_FALSE(facts.value("Cpu").toString().isEmpty());
    EXPECT_EQ(facts.value("ram"), ZQDeviceInfo::physicalMemory());
    EXPECT_EQ(facts.value("vpnConnected"), ZQDeviceInfo::isVPNConnected());
    // A place that is not known leaves its key out altogether instead of giving an empty text.
    EXPECT_FALSE(facts.contains("Adress"));
    EXPECT_FALSE(facts.contains("city"));
    EXPECT_FALSE(facts.contains("Ip"));

    location.setLocCountry("China");
    location.setLocCity("Beijing");
    location.setClientIp("203.0.113.7");
    facts = ZQSysInfoCollect::runForTRTest(classroom, location);
    EXPECT_EQ(facts.value("Adress"), "China");
    EXPECT_EQ(facts.value("city"), "Beijing");
    EXPECT_EQ(facts.value("Ip"), "203.0.113.7");
}

TEST_F(SysInfoCollect, TheClassroomUploadPostsOnlyForAClassroom) {
    // The empty classroom id goes first, so a request made for it would show in the count of one
    // below.
    ZQSysInfoCollect::run(QString(), env.sender, 4242, env.location);
    ZQSysInfoCollect::run("room-5", env.sender, 4242, env.location);
    ASSERT_TRUE(TestSupport::waitFor([&] { return !terminalInfoBodies().isEmpty(); }));
    // Every upload that went out has been answered: the platform has seen them all.
    ASSERT_TRUE(TestSupport::waitFor([&] { return TestSupport::openExchanges(env.sender) == 0; }));
    ASSERT_EQ(terminalInfoRequests().size(), 1);
    EXPECT_EQ(terminalInfoRequests().first().path(),
              "/link/forward/classroom/api/v1/classroom/room-5/terminal/info");
    const QJsonObject body = terminalInfoBodies().first();
    EXPECT_EQ(body.value("accountId"), QJsonValue(4242));
    EXPECT_EQ(body.value("clientType"), "iPad");
    // Without a known position the body still carries a location of zeros, while country and
    // clientISP are left out.
    EXPECT_EQ(body.value("location"), (QJsonObject{{"lon", 0.0}, {"lat", 0.0}}));
    EXPECT_TRUE(body.value("systemVersion").toString().startsWith("Mac OSX "));
    EXPECT_FALSE(body.contains("country"));
    EXPECT_FALSE(body.contains("clientISP"));
}

} // namespace
