/*
 * Runs a web-room facade with nothing real behind it, so a test can drive it from both sides and
 * read what it did. Page events go in through the facade's handlers, and the media calls they
 * cause are read from the recording adapter that the factory made. Events meant for the page come
 * back through the callback and pile up in one list until a test takes them. A test calls make()
 * before it uses the facade, and enters a room before it uses kit(), because an adapter is created
 * by the entry and not by make().
 */
#pragma once

// A web-room facade over a recording adapter in a plain container widget, as
// a logged-in teacher (user 1) in classroom "room-5".
#include "ClassRoomTestSupport.h"
#include "RecordingLiveKit.h"
#include "classroom/webroom/ZQWebRoomFacade.h"
#include "media/nodes/ZQBaseLiveNode.h"
#include "media/video/ZQVideoView.h"
#include "web/events/classroom/room/ZQJSEnterRoomEvent.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

class WebRoomFixture : public ::testing::Test {
protected:
    WebRoomFixture() {
        env.login(1, ZQUserManager::Teacher);
        env.qosContext.setClassroomId(QStringLiteral("room-5"));
        room.classroom.setClassroomId(QStringLiteral("room-5"));
        // The shared pointer goes to the facade's side, and the list keeps a bare pointer for the
        // tests. It owns nothing, so an entry must not be used once its adapter has been released.
        room.liveKits = [this](const ZQWebRoomMediaLine& line) {
            auto made = std::make_shared<RecordingLiveKit>(line.myselfId, line.sdkType, room.qosServices(),
                                                           env.notifications);
            kits.append(made.get());
            return made;
        };
        container.resize(1000, 800);
    }
    // Members are destroyed in reverse order, which would take the handed list before the facade.
    // Resetting the facade first keeps the list alive for anything the callback appends while the
    // room closes.
    ~WebRoomFixture() override { facade.reset(); }

    static QJsonObject user(quint64 uid, quint64 role, const QRectF& frame = QRectF(10, 20, 160, 120)) {
        // Ids are cast because QJsonValue has no constructor for unsigned 64-bit numbers.
        return {{"uid", qint64(uid)},
                {"role", qint64(role)},
                {"ox", frame.x()},
                {"oy", frame.y()},
                {"owidth", frame.width()},
                {"oheight", frame.height()},
                {"username", QString("user %1").arg(uid)}};
    }
    // An event of the class filled from the page's parameters as the bridge does it.
    template <class T> static std::shared_ptr<T> event(const QJsonValue& params) {
        auto made = std::make_shared<T>();
        // The parameters must be in place before decoding, which fills the event's own fields from
        // them.
        made->params = params;
        made->decodeParams();
        return made;
    }
    static QJsonObject enterParams(quint64 uid, quint64 role, const QJsonArray& users,
                                   const QJsonObject& line = {{"sdkType", "AGORA"}, {"appid", "app-1"}}) {
        return {{"channel", "chan-5"},
                {"uid", qint64(uid)},
                {"role", qint64(role)},
                {"users", users},
                {"videoLine", line}};
    }

    ZQWebRoomFacade& make(ZQWebRoomOptions options = {}) {
        // The new facade is built before the assignment destroys the previous one, so for a moment
        // both share the container.
        facade =
            std::make_unique<ZQWebRoomFacade>("chan-5", "room-5", &container, room.roomServices(), options);
        facade->setEventCallBack([this](const QVariant& object) { handed.append(object); });
        return *facade;
    }
    // A teacher (1) with two students (2 and 3) entered.
    ZQWebRoomFacade& enterAsTeacher(ZQWebRoomOptions options = {}) {
        make(options);
        facade->handleEnterRoomEvent(*event<ZQJSEnterRoomEvent>(
            enterParams(1, 1,
                        {user(1, 1, QRectF(0, 0, 320, 240)), user(2, 2, QRectF(400, 0, 200, 150)),
                         user(3, 2, QRectF(400, 200, 100, 80))})));
        // Drops what the entry itself sent to the page. Calls recorded by the adapter stay, so a
        // test that compares them takes them first.
        handed.clear();
        return *facade;
    }
    RecordingLiveKit& kit() { return *kits.last(); }

    // The page events handed on so far, emptied.
    QList<ZQJSBridgeEventPtr> takePageEvents() {
        QList<ZQJSBridgeEventPtr> events;
        // The exchange empties the list before the loop reads the old content. A variant that
        // holds no page event yields a null pointer, which takeNames() shows as "(none)".
        for (const QVariant& object : std::exchange(handed, {}))
            events.append(object.value<ZQJSBridgeEventPtr>());
        return events;
    }
    QStringList takeNames() {
        QStringList names;
        for (const ZQJSBridgeEventPtr& page : takePageEvents())
            names << (page ? page->eventName : QStringLiteral("(none)"));
        return names;
    }
    ZQVideoView* viewOf(quint64 uid) {
        const auto node = facade->liveNodeOfUid(uid);
        return node ? node->videoView() : nullptr;
    }

    ZQTestEnvironment env;
    ClassRoomTestServices room{env};
    QWidget container;
    // In order of creation, so the last entry belongs to the latest entry into a room.
    QList<RecordingLiveKit*> kits;
    std::unique_ptr<ZQWebRoomFacade> facade;
    QList<QVariant> handed;
};
