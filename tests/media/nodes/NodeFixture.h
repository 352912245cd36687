#pragma once

// The participant nodes of one room over a recording media session: the own
// user is the student 4242 (MediaTestServices), the views lie in a shown
// container as the room's owner puts them there, and the display-sleep
// assertion is a fake.
#include "MediaTestSupport.h"
#include "RecordingLiveKit.h"
#include "TestSupport.h"
#include "media/nodes/ZQLiveNodeServices.h"
#include "media/video/ZQVideoView.h"
#include "web/events/classroom/models/ZQJSBridgeDeviceStatus.h"
#include "web/events/classroom/models/ZQJSBridgeOnlineUser.h"
#include "web/events/classroom/models/ZQJSBridgeUser.h"
#include "web/events/classroom/models/ZQJSBridgeUserStatus.h"
#include "web/events/classroom/room/ZQJSEquipmentLimitEvent.h"

#include <QCoreApplication>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

class NodeFixture : public ::testing::Test {
protected:
    static constexpr quint64 Myself = 4242;

    NodeFixture() {
        container.resize(1024, 768);
        container.show();
    }

    // A room user as "enterRoom" lists it, with its starting frame.
    static ZQJSBridgeUser user(quint64 uid, quint64 role = 2, const QRectF& frame = {40, 30, 160, 120}) {
        ZQJSBridgeUser u;
        u.uid = uid;
        u.role = role;
        u.username = QStringLiteral("user %1").arg(uid);
        u.ox = frame.x();
        u.oy = frame.y();
        u.owidth = frame.width();
        u.oheight = frame.height();
        return u;
    }
    // The owner's render view for the user, in the container.
    ZQVideoView* makeView(quint64 uid) {
        auto* view = new ZQVideoView(uid, QRectF(), kit->currentSDKType(), &container);
        view->show();
        return view;
    }
    template <class Node> std::unique_ptr<Node> make(const ZQJSBridgeUser& u) {
        return std::make_unique<Node>(services, kit, makeView(u.uid), u);
    }

    static ZQJSBridgeUserStatus status(quint64 uid, bool camera, bool microphone,
                                       const QRectF& frame = {300, 200, 320, 240}) {
        ZQJSBridgeUserStatus s;
        s.uid = uid;
        s.camera = camera;
        s.microphone = microphone;
        s.x = frame.x();
        s.y = frame.y();
        s.width = frame.width();
        s.height = frame.height();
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

    // Runs the visibility changes the nodes queued, and deletes removed views.
    static void runQueuedChanges() {
        TestSupport::deliverQueuedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    MediaTestServices media;
    FakeDisplaySleepAssertion displaySleep;
    ZQLiveNodeServices services{media.env.user, media.classroom, media.env.qos, displaySleep};
    std::shared_ptr<RecordingLiveKit> kit =
        std::make_shared<RecordingLiveKit>(Myself, ZQBaseLiveKit::Agora, media);
    QWidget container; // the room owner's container over the classroom page
};
