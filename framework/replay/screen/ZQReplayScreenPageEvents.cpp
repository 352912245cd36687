/*
 * Carries page events to the participants' tiles. handleEnterRoom passes the user list to
 * configureUsers; the handlers after it find a node by user id, through nodeFor for typed ids and
 * nodeForValue for ids inside raw JSON, and pass the change on. An id without a node is skipped
 * and its event is not kept for later, so the users must be configured before their device, card
 * or frame events can take effect. Playback is touched only by handleMoveCamera and
 * handlePlayContinuous.
 */
#include "ZQReplayScreen.h"

#include "session/ZQUserManager.h"
#include "web/events/classroom/video/ZQChangeTeacherEvent.h"
#include "web/events/classroom/video/ZQJSCameraEvent.h"
#include "web/events/classroom/video/ZQJSMicrophoneEvent.h"
#include "web/events/classroom/video/ZQJSMoveCameraEvent.h"
#include "web/events/classroom/video/ZQJSResetCameraEvent.h"
#include "web/events/classroom/video/ZQOnlineUserEvent.h"
#include "web/events/native/cards/ZQJSInitCardEvent.h"
#include "web/events/native/cards/ZQJSSendCardEvent.h"
#include "web/events/native/tiles/ZQMJSClassRoomToClientEvent.h"
#include "web/events/replay/ZQJSPlayContinuousEvent.h"
#include "web/events/replay/ZQJSRenderVideoEvent.h"
#include "web/events/replay/ZQRJSEnterRoomEvent.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>

// The page's events: who is in the recording, where their tiles stand, what
// their devices and cards do.
void ZQReplayScreen::handleEnterRoom(const ZQRJSEnterRoomEvent& event) {
    // A missing list counts as an empty one, so configureUsers still runs, with nobody in it.
    configureUsers(event.users.value_or(QList<ZQRJSBridgeUser>()), m_services.user.userId());
}

void ZQReplayScreen::handleCamera(const ZQJSCameraEvent& event) {
    // value_or returns the list by value, and the range-for keeps that temporary alive for the
    // whole loop.
    for (const auto& status : event.cameraStatusList.value_or(QList<ZQJSBridgeDeviceStatus>())) {
        if (ZQRPlayerMode* node = nodeFor(status.uid))
            node->cameraStateChanged(status.mute);
    }
}

void ZQReplayScreen::handleMicrophone(const ZQJSMicrophoneEvent& event) {
    for (const auto& status : event.microphoneList.value_or(QList<ZQJSBridgeDeviceStatus>())) {
        if (ZQRPlayerMode* node = nodeFor(status.uid))
            node->micophoneStateChanged(status.mute);
    }
}

void ZQReplayScreen::handleMoveCamera(const ZQJSMoveCameraEvent& event) {
    ZQRPlayerMode* node = nodeFor(event.uid);
    if (!node)
        return;
    const QRectF frame(event.x, event.y, event.width, event.height);
    node->moveViewTo(frame);
    node->refreshRenderView(frame);
    // A tile moved while the lesson is paused must not start its player.
    if (m_isPlaying)
        node->play();
}

void ZQReplayScreen::handleOnlineUsers(const ZQOnlineUserEvent& event) {
    for (const auto& user : event.onlineUserList.value_or(QList<ZQJSBridgeOnlineUser>())) {
        if (ZQRPlayerMode* node = nodeFor(user.uid))
            node->updateOnlineStatus(user.online);
    }
}

void ZQReplayScreen::handleResetCamera(const ZQJSResetCameraEvent& event) {
    auto reset = [](ZQRPlayerMode* node) {
        node->reset();
        node->refreshRenderView(node->originalFrame());
    };
    // A negative uid names no single tile. The two conditions are independent: uid 5 with all set
    // resets node 5 here and again in the loop below.
    if (event.uid >= 0) {
        if (ZQRPlayerMode* node = nodeFor(quint64(event.uid)))
            reset(node);
    }
    if (event.all) {
        // One node may stand under two ids, so the walk goes over distinct nodes, not over map
        // entries.
        for (ZQRPlayerMode* node : distinctNodes())
            reset(node);
    }
}

void ZQReplayScreen::handleChangeTeacher(const ZQChangeTeacherEvent& event) {
    if (!m_modeOfTeacher || !event.user)
        return;
    // m_modeOfTeacher is a raw pointer, so the shared pointer is fetched from the map; inserting
    // it below then shares ownership.
    const auto teacher = m_liveNodes.value(QString::number(m_modeOfTeacher->user().uid));
    if (!teacher)
        return;
    teacher->updateUser(event.user->username);
    // The old entry stays: if teacher 10 hands over to 25, both "10" and "25" lead to the same
    // node afterwards. An entry already under the new id is replaced.
    m_liveNodes.insert(QString::number(event.user->uid), teacher);
}

void ZQReplayScreen::handleClassroomToClient(const ZQMJSClassRoomToClientEvent& event) {
    const quint64 action = event.actionType();
    // Action 1 is the microphone, 2 the camera and 3 the mouse. Other actions are dropped here,
    // which lets the last else below stand for 3 alone.
    if (action < 1 || action > 3 || !event.data.isArray())
        return;
    for (const QJsonValue& entry : event.data.toArray()) {
        if (!entry.isObject())
            continue;
        const QJsonObject signal = entry.toObject();
        ZQRPlayerMode* node = nodeForValue(signal.value(QLatin1String("uid")));
        if (!node)
            continue;
        const QJsonValue muteValue = signal.value(QLatin1String("mute"));
        // The page may send a boolean or a number: 1 gives true and 0 false. A missing value or a
        // text reads as 0, so as false.
        const bool mute = muteValue.isBool() ? muteValue.toBool() : muteValue.toDouble() != 0;
        if (action == 1)
            node->micophoneStateChanged(mute);
        else if (action == 2)
            node->cameraStateChanged(mute);
        else
            node->mouseStateChanged(mute);
    }
}

void ZQReplayScreen::handlePlayContinuous(const ZQJSPlayContinuousEvent& event) {
    // The event's time is in milliseconds and the fraction of a second is dropped: 4999 becomes 4.
    playerContinuousAt(event.time / 1000);
}

void ZQReplayScreen::handleSendCard(const ZQJSSendCardEvent& event) {
    const QString owner = QString::number(m_services.user.userId());
    for (const QJsonValue& entry : event.data) {
        if (!entry.isObject())
            continue;
        const QJsonObject card = entry.toObject();
        const QJsonValue uid = card.value(QLatin1String("uid"));
        ZQRPlayerMode* node = nodeForValue(uid);
        if (!node)
            continue;
        // toInteger gives 0 for a field that is missing or not a whole number.
        const qint64 type = card.value(QLatin1String("cardId")).toInteger();
        const qint64 total = card.value(QLatin1String("totalPoint")).toInteger();
        // The watcher's own tile flips the card; another participant's tile only takes over the
        // new total.
        if (QString::number(node->user().uid) == owner)
            node->flipCardBy(type, total);
        else
            node->startInitialTotalPoint(total);
    }
}

void ZQReplayScreen::handleInitCard(const ZQJSInitCardEvent& event) {
    if (!event.params.isObject())
        return;
    const QJsonValue data = event.params.toObject().value(QLatin1String("data"));
    // If data is not an array, toArray gives an empty one and nothing happens.
    for (const QJsonValue& entry : data.toArray()) {
        if (!entry.isObject() || !entry.toObject().contains(QLatin1String("uid")))
            continue;
        const QJsonObject card = entry.toObject();
        if (ZQRPlayerMode* node = nodeForValue(card.value(QLatin1String("uid"))))
            node->startInitialTotalPoint(card.value(QLatin1String("totalPoint")).toInteger());
    }
}

void ZQReplayScreen::handleRenderVideo(const ZQJSRenderVideoEvent& event) {
    for (quint64 uid : event.data) {
        if (ZQRPlayerMode* node = nodeFor(uid))
            node->playerReadyForDisplay();
    }
}
