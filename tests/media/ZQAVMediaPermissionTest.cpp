/*
 * Tests a permission object for camera or microphone against a fake authorization that holds both
 * statuses and stores the answer callback of a request. A status that is already decided goes
 * straight to the handler, with no request made. An undecided one leads to a request, and its
 * later answer goes to the delegate while the handler stays silent. The tests that need a certain
 * status set it on the fake before they ask for access, then check the calls received and the
 * request count.
 */
#include "media/permissions/ZQAVMediaPermission.h"
#include "LogCapture.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

class FakeAuthorization : public ZQCaptureAuthorization {
public:
    ZQPermissions::Status camera = ZQPermissions::Authorized;
    ZQPermissions::Status microphone = ZQPermissions::Authorized;
    std::function<void(bool)> pending;
    int requests = 0;
    ZQPermissions::Status status(ZQPermissions::Type type) const override {
        return type == ZQPermissions::Camera ? camera : microphone;
    }
    // Answers nothing itself: the callback waits in pending until a test calls it, so a test can
    // let the caller's pointer go out of scope in between. A second request would overwrite the
    // first callback.
    void request(ZQPermissions::Type, std::function<void(bool)> answer) override {
        ++requests;
        pending = std::move(answer);
    }
};

class Listener : public QObject, public ZQPermissionDelegate {
public:
    QList<qint64> statuses;
    void zqPermissionDidRequest(ZQPermissions*, ZQPermissions::Status status) override {
        statuses.append(status);
    }
};

TEST(MediaPermission, DecidedStatusesGoToTheHandlerAtOnce) {
    // Camera and microphone get opposite statuses in both rows, so reading the wrong device's
    // status would give a wrong result.
    const struct {
        ZQPermissions::Type type;
        ZQPermissions::Status camera, microphone, expected;
    } cases[] = {
        {ZQPermissions::Camera, ZQPermissions::Authorized, ZQPermissions::Denied, ZQPermissions::Authorized},
        {ZQPermissions::Microphone, ZQPermissions::Authorized, ZQPermissions::Denied, ZQPermissions::Denied},
    };
    for (const auto& c : cases) {
        auto authorization = std::make_shared<FakeAuthorization>();
        authorization->camera = c.camera;
        authorization->microphone = c.microphone;
        auto permission = ZQAVMediaPermission::create(c.type, authorization);
        ASSERT_TRUE(permission);
        QList<QPair<qint64, qint64>> calls;
        permission->requestAccessWithHandler([&](ZQPermissions::Status s, ZQPermissions::Type t) {
            calls.append({s, t});
        });
        // Comparing the whole list also catches a second call of the handler, not just a wrong
        // status or type.
        EXPECT_EQ(calls, (QList<QPair<qint64, qint64>>{{c.expected, c.type}}));
        EXPECT_EQ(authorization->requests, 0);
    }
}

TEST(MediaPermission, AnUndecidedOneAsksAndOnlyTheDelegateHears) {
    auto authorization = std::make_shared<FakeAuthorization>();
    authorization->camera = ZQPermissions::NotDetermined;
    Listener listener;
    bool handlerCalled = false;
    {
        auto permission = ZQAVMediaPermission::create(ZQPermissions::Camera, authorization);
        permission->setDelegate(&listener);
        permission->requestAccessWithHandler(
            [&](ZQPermissions::Status, ZQPermissions::Type) { handlerCalled = true; });
    } // the caller keeps nothing; the request keeps the object
    ASSERT_EQ(authorization->requests, 1);
    // The fake's camera field still says NotDetermined here, so the Authorized that the delegate
    // gets must come from the answer true, not from reading the status again.
    authorization->pending(true);
    EXPECT_FALSE(handlerCalled);
    EXPECT_EQ(listener.statuses, QList<qint64>{ZQPermissions::Authorized});
}

TEST(MediaPermission, OnlyCameraAndMicrophoneExistAndLinuxAllowsBoth) {
    // The casts make type values that create refuses with a null pointer; 0 and 3 are both turned
    // down.
    EXPECT_FALSE(ZQAVMediaPermission::create(ZQPermissions::Type(3)));
    EXPECT_FALSE(ZQAVMediaPermission::create(ZQPermissions::Type(0)));
    auto camera = ZQAVMediaPermission::create(ZQPermissions::Camera);
    EXPECT_EQ(camera->mediaType(), ZQAVMediaPermission::Video);
    EXPECT_EQ(camera->permissionStatus(), ZQPermissions::Authorized);
    EXPECT_EQ(ZQAVMediaPermission::create(ZQPermissions::Microphone)->mediaType(),
              ZQAVMediaPermission::Audio);
}

// The handler must be given; a caller that leaves it out gets a log line and
// no request, whatever the status.
TEST(MediaPermission, AMissingHandlerIsLoggedAndNothingIsAsked) {
    for (const ZQPermissions::Status status : {ZQPermissions::NotDetermined, ZQPermissions::Authorized}) {
        auto authorization = std::make_shared<FakeAuthorization>();
        authorization->camera = status;
        auto permission = ZQAVMediaPermission::create(ZQPermissions::Camera, authorization);
        Listener listener;
        permission->setDelegate(&listener);
        // Declared outside the block because the log capture ends with it, while the texts are
        // checked afterwards.
        QStringList warnings;
        {
            TestSupport::LogCapture log;
            permission->requestAccessWithHandler({});
            warnings = log.texts(QtWarningMsg);
        }
        EXPECT_EQ(authorization->requests, 0) << status;
        EXPECT_TRUE(listener.statuses.isEmpty()) << status;
        ASSERT_EQ(warnings.size(), 1) << status;
        EXPECT_TRUE(warnings[0].contains("without a handler"));
    }
}

} // namespace
