/*
 * Builds a live business whose collaborators record what it asks of them, and feeds it rooms and
 * page events. A test calls make() or enterAsTeacher(), passes an event() to a handler, then reads
 * the logs of the tiles, kits, layouts, window and event center. All of these belong to the
 * fixture and are shared by each business made in a test, so their logs carry over until cleared.
 */
#pragma once

// A live business over recording tiles, layouts and a recording window, with a
// recording native adapter, as a logged-in teacher (user 1) by default.
#include "ClassRoomTestSupport.h"
#include "NativeClassroomFakes.h"
#include "classroom/business/ZQLiveKitBusiness.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

class LiveBusinessFixture : public ::testing::Test {
protected:
    LiveBusinessFixture() {
        env.login(1, ZQUserManager::Teacher);
        env.qosContext.setClassroomId(QStringLiteral("room-5"));
        room.classroom.setClassroomId(QStringLiteral("room-5"));
    }
    // Ends the business while the services and recorders it was wired to still exist.
    ~LiveBusinessFixture() override { business.reset(); }

    // The kit factory captures this fixture, so whatever holds these services must not outlive it.
    ZQLiveKitBusinessServices services() {
        return {env.user,
                room.classroom,
                env.qos,
                env.notifications,
                [this](const ZQWebRoomMediaLine& line) -> std::shared_ptr<ZQBaseLiveKit> {
                    lines.append(line);
                    auto made = std::make_shared<RecordingNativeLiveKit>(
                        line.myselfId, line.sdkType, room.qosServices(), env.notifications);
                    // A plain pointer for inspection; the returned shared pointer is what keeps
                    // the kit alive.
                    kits.append(made.get());
                    return made;
                },
                tiles,
                layouts,
                room.audioPlaySwitch,
                std::nullopt,
                room.rejoinTimers};
    }
    // The new business is built before the assignment releases an earlier one. Tests that loop
    // therefore reset business first, so that two never share the recorders.
    ZQLiveKitBusiness& make(quint64 seats = 4, ZQLiveKitBusinessOptions options = {}) {
        business = std::make_unique<ZQLiveKitBusiness>(center, services(), options);
        business->setSTotalCount(seats);
        business->setViewDelegate(&window);
        return *business;
    }

    // The id is sent as decimal text and the role as a number, so decoding must accept both forms.
    static QJsonObject user(quint64 uid, quint64 role = 2) {
        return {{"id", QString::number(uid)},
                {"username", QStringLiteral("user %1").arg(uid)},
                {"role", qint64(role)}};
    }
    // A room seen by user `self` of role `role`, with teacher 1 (when given)
    // and the students.
    static ZQRoomInfo roomInfo(quint64 self, quint64 role, std::optional<quint64> teacher,
                               QList<quint64> students, QJsonObject extra = {}) {
        QJsonArray list;
        for (quint64 uid : students)
            list.append(user(uid));
        QJsonObject json{
            {"roomid", "chan-5"},
            {"userid", QString::number(self)},
            {"role", qint64(role)},
            {"students", list},
            {"sTotalCount", 4},
            {"videoLine", QJsonObject{{"appid", "app-1"}, {"sdkType", "AGORA"}, {"agoraToken", "tok"}}}};
        // Without a teacher the key is absent, not null.
        if (teacher)
            json.insert("teacher", user(*teacher, 1));
        // Inserting replaces a key that is already there, so extra can override a default such as
        // sTotalCount as well as add isDisguise.
        for (auto it = extra.begin(); it != extra.end(); ++it)
            json.insert(it.key(), it.value());
        return *ZQBaseObject::initWithInfo<ZQRoomInfo>(json);
    }
    // Teacher 1 with students 2 and 3, entered by the teacher.
    ZQLiveKitBusiness& enterAsTeacher(QJsonObject extra = {}) {
        make();
        business->userEnterRoom(roomInfo(1, 1, 1, {2, 3}, extra));
        // Drops what entering the room sent, so a test sees only the events it causes itself.
        center->sent.clear();
        return *business;
    }
    // Gives null when the user has no tile. It needs a business made by make().
    std::shared_ptr<RecordingVideoMode> tile(quint64 uid) const {
        return std::dynamic_pointer_cast<RecordingVideoMode>(business->liveNode(uid));
    }
    // An event of the class filled from the page's parameters as the bridge does it.
    template <class T> static std::shared_ptr<T> event(const QJsonValue& params) {
        auto made = std::make_shared<T>();
        made->eventName = T::eventKey();
        made->params = params;
        // decodeParams() takes no argument, so the parameters must be in the event before it runs.
        made->decodeParams();
        return made;
    }
    static QJsonValue json(const char* text) {
        // Text that does not parse ends up as an empty object.
        const QJsonDocument document = QJsonDocument::fromJson(QByteArray(text));
        return document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
    }
    // Takes the latest event of that name, or an empty object when none was sent.
    QJsonObject sentParams(const QString& name) const {
        const QList<ZQJSBridgeEventPtr> events = center->named(name);
        return events.isEmpty() ? QJsonObject() : events.last()->params.toObject();
    }

    // Declaration order matters: room is built from env, and business comes last so that it would
    // be destroyed first.
    ZQTestEnvironment env;
    ClassRoomTestServices room{env};
    RecordingVideoModeFactory tiles;
    RecordingVideoLayouts layouts;
    RecordingClassroomWindow window;
    std::shared_ptr<PageEventRecorder> center = std::make_shared<PageEventRecorder>();
    QList<ZQWebRoomMediaLine> lines;
    QList<RecordingNativeLiveKit*> kits;
    std::unique_ptr<ZQLiveKitBusiness> business;
};
