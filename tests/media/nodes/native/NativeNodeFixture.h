/*
 * Each test gets a new set of fakes here, and each node built from them reports into the same
 * recording kit. A test builds a node, feeds it page events made by the small builders, then
 * compares the kit's calls and the node's flags. Nodes are locals of the test body, so they are
 * gone before the fakes they refer to.
 */
#pragma once

// The native classroom's participant nodes of one room over a recording media
// session: the own user is the student 4242 (MediaTestServices), the tile's
// canvas is a plain object, and the display-sleep assertion is a fake.
#include "MediaTestSupport.h"
#include "RecordingLiveKit.h"
#include "classroom/room/ZQRoomUser.h"
#include "media/nodes/ZQLiveNodeServices.h"
#include "web/events/classroom/models/ZQJSBridgeDeviceStatus.h"
#include "web/events/classroom/models/ZQJSBridgeOnlineUser.h"
#include "web/events/classroom/models/ZQJSBridgeUserStatus.h"
#include "web/events/classroom/room/ZQJSEquipmentLimitEvent.h"

#include <gtest/gtest.h>
#include <memory>

class NativeNodeFixture : public ::testing::Test {
protected:
    static constexpr quint64 Myself = 4242;
    static constexpr quint64 Student = 7;
    static constexpr quint64 Teacher = 1;

    static ZQRoomUser user(quint64 uid, quint64 role = 2) {
        ZQRoomUser u;
        u.userid = uid;
        u.role = role;
        u.username = QStringLiteral("user %1").arg(uid);
        return u;
    }
    // Nodes made in one test share the services and the kit, so take the calls of one before
    // checking another.
    template <class Node> std::unique_ptr<Node> make(quint64 uid, quint64 role = 2) {
        return std::make_unique<Node>(services, kit, user(uid, role));
    }

    static ZQJSBridgeUserStatus status(quint64 uid, bool camera, bool microphone) {
        ZQJSBridgeUserStatus s;
        s.uid = uid;
        s.camera = camera;
        s.microphone = microphone;
        return s;
    }
    static ZQJSBridgeOnlineUser online(quint64 uid, bool isOnline) {
        ZQJSBridgeOnlineUser o;
        o.uid = uid;
        o.online = isOnline;
        return o;
    }
    static ZQJSBridgeDeviceStatus device(quint64 uid, const QString& action) {
        ZQJSBridgeDeviceStatus d;
        d.uid = uid;
        d.setAction(action);
        return d;
    }
    static ZQJSEquipmentLimitEvent downGrading(const QString& action) {
        ZQJSEquipmentLimitEvent e;
        e.setAction(action);
        return e;
    }

    // Declared first because the services and the kit below are initialised from it; moving it
    // down would hand them an object not yet constructed.
    MediaTestServices media;
    FakeDisplaySleepAssertion displaySleep;
    ZQLiveNodeServices services{media.env.user, media.classroom, media.env.qos, displaySleep};
    // Created as user 4242, the uid that then appears in the recorded join call.
    std::shared_ptr<RecordingLiveKit> kit =
        std::make_shared<RecordingLiveKit>(Myself, ZQBaseLiveKit::Tencent, media);
    QObject canvas; // the tile's engine canvas
};
