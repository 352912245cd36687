// The program's QoS context: what the common fields of every record are read from.
#include "ZQAppQosContext.h"
#include "LocalPlatform.h"
#include "TestSupport.h"
#include "ZQTestEnvironment.h"
#include "cache/audio/ZQNoAudioFileManager.h"
#include "classroom/context/ZQClassroomContext.h"
#include "network/qos/ZQQosEvent.h"
#include "network/time/ZQTimeNow.h"
#include "platform/settings/ZQRegisteredDefaults.h"
#include "platform/settings/ZQUserDefaultsKeys.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <gtest/gtest.h>
#include <thread>

namespace {

class AppQosContextTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(platform.start());
        settings = std::make_unique<TestSupport::ScopedSettings>(platform.settingsOverrides());
        env = std::make_unique<ZQTestEnvironment>();
        env->login(4242, ZQUserManager::Student);
        time = std::make_unique<ZQTimeNow>(env->sender, env->user);
        context = std::make_unique<ZQAppQosContext>(env->user, classroom, *time, env->location,
                                                    env->userDefaults, [] { return ZQQosPingDelays{}; });
    }

    LocalPlatform platform;
    std::unique_ptr<TestSupport::ScopedSettings> settings;
    std::unique_ptr<ZQTestEnvironment> env;
    std::unique_ptr<ZQTimeNow> time;
    ZQClassroomContext classroom{std::make_unique<ZQNoAudioFileManager>()};
    std::unique_ptr<ZQAppQosContext> context;
};

// The web container registers its agent for the run only; a value left in the
// stored settings is not the browser's.
TEST_F(AppQosContextTest, UserAgentIsTheOneRegisteredForTheRun) {
    const QString agent = "Mozilla/5.0 (X11; Linux x86_64) QtWebEngine/6.4.2 Tandeo/2.3.0/Mac";
    QSettings().setValue(ZQUserDefaultsKeys::WebUserAgent, "stored long ago");
    ZQRegisteredDefaults::registerDefault(ZQUserDefaultsKeys::WebUserAgent, agent);

    EXPECT_EQ(context->userAgent(), agent);
    const ZQQosEventPtr record = ZQSQosEvent::initEventForApp(*context, "STARTUP");
    ASSERT_TRUE(record);
    EXPECT_EQ(record->params.value("user_agent").toString(), agent);
}

// Records are made on engine threads, where no screen may be asked: they get
// the size read on the main thread.
TEST_F(AppQosContextTest, ScreenSizeReadOnTheMainThreadServesEveryThread) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_TRUE(screen);
    const QSize expected = screen->geometry().size();
    ASSERT_FALSE(expected.isEmpty());

    QJsonObject fields;
    std::thread([&] { fields = ZQSQosEvent::initEventForApp(*context, "ENGINE")->params; }).join();
    EXPECT_EQ(fields.value("screen_width").toInt(), expected.width());
    EXPECT_EQ(fields.value("screen_height").toInt(), expected.height());
    EXPECT_EQ(context->screenSize(), expected);
}

// Classroom records are made exactly while the classroom context has a classroom.
TEST_F(AppQosContextTest, ClassroomRecordsFollowTheClassroomContext) {
    EXPECT_TRUE(context->classroomId().isEmpty());
    EXPECT_FALSE(ZQSQosEvent::initEventForClassroom(*context, "ENTER")) << "no classroom, no record";

    classroom.setClassroomId("room-9");
    EXPECT_EQ(context->classroomId(), "room-9");
    const auto record = ZQSQosEvent::initEventForClassroom(*context, "ENTER");
    ASSERT_TRUE(record);
    EXPECT_EQ(record->params.value("classroom_id").toString(), "room-9");
    EXPECT_EQ(context->userId(), 4242u);
}

// Every record carries the device id that the program's user defaults keep:
// one is made and kept there when they hold none.
TEST_F(AppQosContextTest, RecordsCarryTheDeviceIdOfTheUserDefaults) {
    const QString made = context->deviceId();
    EXPECT_EQ(made.size(), 36);
    EXPECT_EQ(env->userDefaults.value(QLatin1String(ZQUserDefaultsKeys::DeviceId)).toString(), made);

    const QString kept = QStringLiteral("6B1F2C3D-0000-4000-8000-00000000002A");
    env->userDefaults.setValue(QLatin1String(ZQUserDefaultsKeys::DeviceId), kept);
    const ZQAppQosContext next(env->user, classroom, *time, env->location, env->userDefaults,
                               [] { return ZQQosPingDelays{}; });
    EXPECT_EQ(ZQCommonQosData::deviceForQos(next).value("device_id").toString(), kept);
}

} // namespace
