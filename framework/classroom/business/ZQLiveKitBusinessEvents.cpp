// The page's events of the live business, and the window's calls for devices,
// the video category and the lesson audio.
#include "ZQLiveKitBusiness.h"

#include "classroom-window/services/ZQMLiveViewDelegate.h"
#include "classroom/audio/ZQAudioPlaySwitch.h"
#include "classroom/context/ZQClassroomContext.h"
#include "media/livekit/ZQBaseLiveKit.h"
#include "media/livekit/ZQMAgoraProtocol.h"
#include "model/ZQUserId.h"
#include "platform/threading/ZQThreadCheck.h"
#include "session/ZQUserManager.h"
#include "web/events/classroom/audio/ZQJSAudioPlayEvent.h"
#include "web/events/classroom/audio/ZQJSMixAudioEvent.h"
#include "web/events/classroom/audio/ZQJSMultiAudioEvent.h"
#include "web/events/classroom/audio/ZQJSMuteRemoteAudioEvent.h"
#include "web/events/classroom/audio/ZQJSSetVoumeEvent.h"
#include "web/events/classroom/room/ZQJSEquipmentLimitEvent.h"
#include "web/events/classroom/video/ZQCameraMoveStatusEvent.h"
#include "web/events/classroom/video/ZQJSCameraEvent.h"
#include "web/events/classroom/video/ZQJSMicrophoneEvent.h"
#include "web/events/classroom/video/ZQJSMoveCameraEvent.h"
#include "web/events/classroom/video/ZQJSResetCameraEvent.h"
#include "web/events/classroom/video/ZQJSResizeEvent.h"
#include "web/events/classroom/video/ZQJSUserStatusEvent.h"
#include "web/events/classroom/video/ZQOnlineUserEvent.h"
#include "web/events/devices/selection/ZQJSCameraListEvent.h"
#include "web/events/devices/selection/ZQJSMicrophoneListEvent.h"
#include "web/events/devices/selection/ZQJSPlaybackListEvent.h"
#include "web/events/devices/selection/ZQJSSelectCameraEvent.h"
#include "web/events/devices/selection/ZQJSSelectMicrophoneEvent.h"
#include "web/events/devices/selection/ZQJSSelectPlaybackEvent.h"
#include "web/events/native/cards/ZQJSInitCardEvent.h"
#include "web/events/native/cards/ZQJSSendCardEvent.h"
#include "web/events/native/cards/ZQStageCountEvent.h"
#include "web/events/native/tiles/ZQDragToStageEvent.h"
#include "web/events/native/tiles/ZQJSLockVideoEvent.h"
#include "web/events/native/tiles/ZQJSStartClassEvent.h"
#include "web/events/native/tiles/ZQJSVideoAdjustEvent.h"
#include "web/events/native/tiles/ZQMJSClassRoomToClientEvent.h"

#include <QDateTime>
#include <QJsonArray>
#include <QLoggingCategory>
#include <cmath>

Q_DECLARE_LOGGING_CATEGORY(lcLiveBusiness)

namespace {

// A user id the page names, as a number or as decimal text; ids reach 2^63,
// so they are read as unsigned 64-bit values.
std::optional<quint64> uidOf(const QJsonValue& value) {
    // The check comes before the conversion because toULongLong answers 0 for text it can't read,
    // and bad input would then be looked up as user 0.
    if (!ZQUserId::isUserIdValue(value))
        return std::nullopt;
    // Text keeps all the digits of a long id. A JSON number is read as a double, which is exact
    // for whole numbers only up to 2^53.
    if (value.isString())
        return value.toString().trimmed().toULongLong();
    return quint64(value.toDouble());
}

// The list the parameters or a field hold; entries that are not objects are
// left out.
QList<QJsonObject> entriesOf(const QJsonValue& value) {
    QList<QJsonObject> entries;
    // toArray gives an empty array for a value that is missing or not an array, so callers can
    // pass a field without testing it and get an empty list.
    for (const QJsonValue& entry : value.toArray()) {
        if (entry.isObject())
            entries.append(entry.toObject());
    }
    return entries;
}

// Hands each entry of a page's status list to its participant's tile, if any.
template <class Entry, class TileOf, class Apply>
void updateTiles(const std::optional<QList<Entry>>& entries, TileOf tileOf, Apply apply) {
    // A list the page left out counts as an empty one. Entries are applied in the page's order, so
    // for a repeated uid the later entry is applied last.
    for (const Entry& entry : entries.value_or(QList<Entry>())) {
        // An entry for someone without a tile is skipped and the rest of the list still runs.
        if (const ZQMVideoModePtr tile = tileOf(entry.uid))
            apply(*tile, entry);
    }
}

// Reads a count or card id leniently. The number 3.9 gives 3 and the text " 12 " gives 12, while a
// missing field or text that is not a whole number gives 0.
qint64 integerOf(const QJsonValue& value) {
    if (value.isString())
        return value.toString().trimmed().toLongLong();
    return qint64(value.toDouble());
}

} // namespace

// ---- states and tiles

void ZQLiveKitBusiness::handleZQJSUserStatusEvent(const std::shared_ptr<ZQJSUserStatusEvent>& status) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    if (!status)
        return;
    // The camera and microphone handlers work in the same way and differ only in the list they
    // read and the tile method they call.
    updateTiles(
        status->userStatusList, [this](quint64 uid) { return liveNode(uid); },
        [](ZQMVideoMode& tile, const ZQJSBridgeUserStatus& entry) { tile.updateUserStatus(entry); });
}

void ZQLiveKitBusiness::handleZQJSCameraEvent(const std::shared_ptr<ZQJSCameraEvent>& cameras) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    if (!cameras)
        return;
    updateTiles(
        cameras->cameraStatusList, [this](quint64 uid) { return liveNode(uid); },
        [](ZQMVideoMode& tile, const ZQJSBridgeDeviceStatus& entry) { tile.updateCameraStatus(entry); });
}

void ZQLiveKitBusiness::handleZQJSMicrophoneEvent(const std::shared_ptr<ZQJSMicrophoneEvent>& microphones) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    if (!microphones)
        return;
    updateTiles(
        microphones->microphoneList, [this](quint64 uid) { return liveNode(uid); },
        [](ZQMVideoMode& tile, const ZQJSBridgeDeviceStatus& entry) { tile.updateMicrophoneStatus(entry); });
}

void ZQLiveKitBusiness::handleZQOnlineUserEvent(const std::shared_ptr<ZQOnlineUserEvent>& online) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    if (!online)
        return;
    for (const ZQJSBridgeOnlineUser& entry : online->onlineUserList.value_or(QList<ZQJSBridgeOnlineUser>())) {
        // The tile learns of the new state before a drag on it is ended below.
        if (const ZQMVideoModePtr tile = liveNode(entry.uid))
            tile->updateOnlineStatus(entry);
        // Runs even when the participant has no tile, since the drag is known to the window and
        // not to the map.
        if (!entry.online)
            onUserOffline(entry.uid);
    }
    // The layout and the teacher's refreshes run once, after the whole list, so that they follow
    // the last entry and are not repeated for each participant.
    updateLayoutForBC();
    if (isTeacher()) {
        refreshMicosState();
        refreshMousesState();
    }
}

void ZQLiveKitBusiness::onUserOffline(quint64 uid) {
    // A participant who leaves while the teacher drags the tile: the drag ends
    // where the tile was last put.
    const ZQMLiveViewDelegate* window = viewDelegate();
    if (!window)
        return;
    // The window reports at most one dragged tile. Its uid is compared because the participant who
    // left may be someone other than the one being dragged.
    const std::optional<ZQMOfflineUserFrame> drag = window->offlineUserFrame();
    // Sends action 2, the action whose position handleZQJSMoveCameraEvent also checks for a return
    // to the tile's own place.
    if (drag && drag->uid == uid)
        sendCameraEvent(drag->frame, uid, 2);
}

void ZQLiveKitBusiness::handleZQJSMoveCameraEvent(const std::shared_ptr<ZQJSMoveCameraEvent>& move) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    if (!move)
        return;
    const ZQMVideoModePtr tile = liveNode(move->uid);
    if (!tile)
        return;
    // Action 2 with x or y at or below zero puts the tile back instead of placing it: action 2 at
    // (0, 120) resets, while another action at (0, 120) moves the tile there. When placing, the
    // size loses its fraction and the position keeps it, so a width of 200.7 becomes 200.
    if (move->moveAction() == 2 && (move->x <= 0 || move->y <= 0))
        tile->resetVideoFrameBySignal();
    else
        tile->setVideoFrameBySignal(
            QRectF(move->x, move->y, std::trunc(move->width), std::trunc(move->height)));
}

void ZQLiveKitBusiness::handleZQJSResizeEvent(const std::shared_ptr<ZQJSResizeEvent>& event) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    // Frames are reset by a video delegate, which the classroom window does not set.
    Q_UNUSED(event)
}

void ZQLiveKitBusiness::handleZQJSResetCameraEvent(const std::shared_ptr<ZQJSResetCameraEvent>& reset) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    if (!reset)
        return;
    const quint64 myself = m_services.user.userId();
    // The sign is tested before the cast, because -1 as an unsigned 64-bit value would become
    // 18446744073709551615. A negative uid therefore names nobody and leaves only the reset of all
    // tiles.
    const bool isMyself = reset->uid >= 0 && quint64(reset->uid) == myself;
    if (reset->uid >= 0) {
        if (const ZQMVideoModePtr tile = liveNode(quint64(reset->uid))) {
            tile->resetVideoFrameBySignal();
            // The encoder settings are restored only on the user's own tile; the other tiles just
            // get their frame back.
            if (isMyself)
                tile->restoreVideoEncoderConfigration();
        }
    }
    if (!reset->all)
        return;
    // values() copies the tile pointers into a list, so the loop keeps its footing even if a
    // tile's reaction changes the map.
    for (const ZQMVideoModePtr& tile : m_liveNodes.values())
        tile->resetVideoFrameBySignal();
    // Restores the user's own encoder when the block above has not. With own id 9, uid 7 and all
    // set, tile 7 is reset, then all tiles are reset, and tile 9 gets its encoder settings back
    // here. With uid 9 that has already happened.
    if (!isMyself) {
        if (const ZQMVideoModePtr own = liveNode(myself))
            own->restoreVideoEncoderConfigration();
    }
}

void ZQLiveKitBusiness::handleZQStageCountEvent(const std::shared_ptr<ZQStageCountEvent>& event) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    if (!event)
        return;
    // Entries are independent: one with an unreadable uid or no tile is passed over, and one
    // without a stageCount sets the count to 0.
    for (const QJsonObject& entry : entriesOf(event->params)) {
        const std::optional<quint64> uid = uidOf(entry.value(QLatin1String("uid")));
        if (!uid)
            continue;
        if (const ZQMVideoModePtr tile = liveNode(*uid))
            tile->refreshStageCount(integerOf(entry.value(QLatin1String("stageCount"))));
    }
}

void ZQLiveKitBusiness::handleZQDragToStageEvent(const std::shared_ptr<ZQDragToStageEvent>& drag) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    if (!drag)
        return;
    // Stays null for a negative uid or one without a tile. No tile then matches it in the loop,
    // and all the big tiles are reset.
    const ZQMVideoModePtr dragged = drag->uid >= 0 ? liveNode(quint64(drag->uid)) : nullptr;
    for (const ZQMVideoModePtr& tile : getSortNodes()) {
        // Leaves the dragged tile as it is and takes the others out of big mode, so the tile being
        // dragged keeps its own state.
        if (tile != dragged && tile->isBigVideoMode())
            tile->resetVideoFrame();
    }
}

void ZQLiveKitBusiness::handleZQCameraMoveStatusEvent(
    const std::shared_ptr<ZQCameraMoveStatusEvent>& status) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    if (!status || !isTeacher())
        return;
    // The page's type says whether going on stage is allowed, so it is inverted here: 0 prohibits
    // and 1 permits. The result is stored before the tiles are told, and m_nodeContext keeps it
    // after the event is gone.
    m_nodeContext.isOnstageProhibit = !status->type;
    m_nodeContext.alertMessage = status->msg;
    for (const ZQMVideoModePtr& tile : getSortNodes())
        tile->onStage(m_nodeContext.isOnstageProhibit, m_nodeContext.alertMessage);
}

void ZQLiveKitBusiness::handleZQJSLockVideoEvent(const std::shared_ptr<ZQJSLockVideoEvent>& lock) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    if (!lock || !isTeacher())
        return;
    for (const ZQMVideoModePtr& tile : m_liveNodes.values())
        tile->lockVideo(lock->willGoStage, lock->willScale);
}

void ZQLiveKitBusiness::handleZQJSStartClassEvent(const std::shared_ptr<ZQJSStartClassEvent>& start) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    if (!start)
        return;
    if (start->isStart) {
        // Dropped before the tiles are told, so that hasStartClass() already answers true while
        // classBegin(true) runs.
        m_acLayoutForBC.reset();
        for (const ZQMVideoModePtr& tile : m_liveNodes.values())
            tile->classBegin(true);
        return;
    }
    // Made before the tiles hear that class has not begun, so hasStartClass() is false by then. A
    // second such event replaces the earlier layout object with a new one.
    m_acLayoutForBC = m_services.layouts.makeActiveLayoutForBC();
    for (const ZQMVideoModePtr& tile : m_liveNodes.values())
        tile->classBegin(false);
    // Comes last because the new layout and the tiles' state both have to be in place before the
    // layout is updated.
    updateLayoutForBC();
}

void ZQLiveKitBusiness::handleZQMJSClassRoomToClientEvent(
    const std::shared_ptr<ZQMJSClassRoomToClientEvent>& action) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    if (!action)
        return;
    const quint64 type = action->actionType();
    // Type 7 carries a message for the teacher's window and has no tile entries, so it is handled
    // apart and returns. For a user who is not a teacher it is dropped.
    if (type == 7) {
        if (isTeacher()) {
            if (ZQMLiveViewDelegate* window = viewDelegate())
                window->recieveRemoteMessages(action->data);
        }
        return;
    }
    // Types 1, 2 and 3 change the microphone, camera and mouse state in that order. Other types
    // end here, which lets the last branch in the loop stand for type 3 without a test.
    if (type < 1 || type > 3)
        return;
    for (const QJsonObject& entry : entriesOf(action->data)) {
        const std::optional<quint64> uid = uidOf(entry.value(QLatin1String("uid")));
        if (!uid)
            continue;
        const ZQMVideoModePtr tile = liveNode(*uid);
        if (!tile)
            continue;
        const QJsonValue muteValue = entry.value(QLatin1String("mute"));
        // The page may send a boolean or a number: true and 1 mean muted, while false, 0 and a
        // missing field mean not muted.
        const bool mute = muteValue.isBool() ? muteValue.toBool() : muteValue.toDouble() != 0;
        if (type == 1)
            tile->micophoneStateChanged(mute);
        else if (type == 2)
            tile->cameraStateChanged(mute);
        else
            tile->mouseStateChanged(mute);
    }
    // The teacher's summary is refreshed once after the loop, even if no entry matched a tile.
    // Camera changes, type 2, have no such refresh.
    if (type == 1 && isTeacher())
        refreshMicosState();
    else if (type == 3 && isTeacher())
        refreshMousesState();
}

void ZQLiveKitBusiness::handleZQJSEquipmentLimitEvent(const std::shared_ptr<ZQJSEquipmentLimitEvent>& limit) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    if (!limit)
        return;
    // Kept before anyone is told, so code called from the window or a tile already finds the new
    // limits in m_limitEvent.
    m_limitEvent = limit;
    if (ZQMLiveViewDelegate* window = viewDelegate())
        window->reportVideoQulity(limit->isLimit, limit->isFluent);
    for (const ZQMVideoModePtr& tile : m_liveNodes.values())
        tile->updateLimitStatus(limit);
}

void ZQLiveKitBusiness::handleZQJSVideoAdjustEvent(const std::shared_ptr<ZQJSVideoAdjustEvent>& adjust) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    // Only the user's own tile has its encoder configured from here, and an event for another
    // participant is dropped. The sign test has to come before the unsigned cast.
    if (!adjust || adjust->uid < 0 || quint64(adjust->uid) != m_services.user.userId())
        return;
    if (const ZQMVideoModePtr tile = liveNode(quint64(adjust->uid)))
        tile->configureVideoEncoder(adjust->width, adjust->height, adjust->fr, adjust->br);
}

// ---- cards

void ZQLiveKitBusiness::handleZQJSSendCardEvent(const std::shared_ptr<ZQJSSendCardEvent>& cards) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    if (!cards || !m_roomInfo)
        return;
    // The 0 only fills the gap when the room has no teacher. Later comparisons ask teacher()
    // first, so a user id of 0 is not mistaken for one.
    const quint64 teacher = m_roomInfo->teacher() ? m_roomInfo->teacher()->userid : 0;
    const quint64 myself = m_roomInfo->userid();
    ZQMLiveViewDelegate* window = viewDelegate();
    // One answer for the whole event. If user 5 gets card 3 and user 8 gets card 6, both tiles
    // flip their card, but celebrate ends as false because 6 is in m_setPassiveCard.
    bool celebrate = true;
    bool named = false;
    for (const QJsonObject& entry : entriesOf(cards->data)) {
        const std::optional<quint64> uid = uidOf(entry.value(QLatin1String("uid")));
        // The teacher's entry is skipped before its card is looked at, so it neither flips a card
        // nor affects the celebration.
        if (!uid || (m_roomInfo->teacher() && *uid == teacher))
            continue;
        const qint64 cardId = integerOf(entry.value(QLatin1String("cardId")));
        if (m_setPassiveCard.contains(cardId))
            celebrate = false;
        // Flipping the card is for whichever participant the entry names; the code after the next
        // test concerns only the user's own entry.
        if (const ZQMVideoModePtr tile = liveNode(*uid))
            tile->flipCardBy(cardId, integerOf(entry.value(QLatin1String("totalPoint"))));
        if (*uid != myself)
            continue;
        // Set before the window is tested, so that the disguise rule at the end does not depend on
        // a window being there.
        named = true;
        if (!window)
            continue;
        // Each card in the user's own list passes its id and new count to the window; a missing
        // list passes nothing.
        for (const QJsonObject& card : entriesOf(entry.value(QLatin1String("cardList"))))
            window->refreshRecieveStarCardId(integerOf(card.value(QLatin1String("id"))),
                                             integerOf(card.value(QLatin1String("count"))));
    }
    // A teacher celebrates on their own tile whoever received the cards, even if the list was
    // empty.
    if (m_roomInfo->teacher() && myself == teacher) {
        if (const ZQMVideoModePtr tile = liveNode(teacher))
            tile->celebrateForStar(celebrate);
        return;
    }
    // A disguised user who is not in the list shows no celebration. Other users call
    // celebrateForStar on their own tile whether or not they were named.
    if (m_roomInfo->isDisguise() && !named)
        return;
    if (const ZQMVideoModePtr tile = liveNode(myself))
        tile->celebrateForStar(celebrate);
}

void ZQLiveKitBusiness::handleZQJSInitCardEvent(const std::shared_ptr<ZQJSInitCardEvent>& event) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    if (!event || !m_roomInfo)
        return;
    for (const QJsonObject& entry : entriesOf(event->params)) {
        const std::optional<quint64> uid = uidOf(entry.value(QLatin1String("uid")));
        if (!uid)
            continue;
        // Sets the starting total and flips no card, unlike the send card event. The teacher's
        // entry is not left out here.
        if (const ZQMVideoModePtr tile = liveNode(*uid))
            tile->startInitialTotalPoint(integerOf(entry.value(QLatin1String("totalPoint"))));
        const QJsonValue cardList = entry.value(QLatin1String("cardList"));
        // Only the user's own cards go to the window. A missing cardList is skipped, while an
        // empty array is passed on, so the window can tell the two apart.
        if (*uid != m_roomInfo->userid() || !cardList.isArray())
            continue;
        if (ZQMLiveViewDelegate* window = viewDelegate())
            window->startInitialCards(cardList.toArray());
    }
}

// ---- lesson audio and volume

void ZQLiveKitBusiness::handleZQJSAudioPlayEvent(const std::shared_ptr<ZQJSAudioPlayEvent>& event) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    Q_UNUSED(event)
}

bool ZQLiveKitBusiness::ignoresRemotePlay(bool isRemotePlay) const {
    // An event marked as remote play is acted on by everyone except a student, for whom both the
    // mixing and the effect handler return early.
    return isRemotePlay && m_services.user.isStudent();
}

QString ZQLiveKitBusiness::audioSource(const QString& src) {
    // Mixing and effects both resolve their source here, so a change to how a page source becomes
    // playable reaches both.
    return m_services.audioPlaySwitch.playableAudio(src, m_services.classroom.audioFileManager());
}

void ZQLiveKitBusiness::handleZQJSMixAudioEvent(const std::shared_ptr<ZQJSMixAudioEvent>& mix) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    if (!mix || ignoresRemotePlay(mix->isRemotePlay) || !m_zqLiveKit)
        return;
    if (mix->action == QLatin1String("play")) {
        // Converts the page's seconds to whole milliseconds: 12.5 starts at 12500. Negative,
        // infinite and NaN times start at 0, since casting a non-finite double to an integer is
        // undefined.
        const double seconds = std::isfinite(mix->time) && mix->time > 0 ? double(mix->time) : 0.0;
        // Mixing takes the negated remote flag, while playEffect below takes it as it is. Keep the
        // two apart when changing either call.
        m_zqLiveKit->audioPlayMixing(audioSource(mix->src), !mix->isRemotePlay, qint64(seconds * 1000));
    } else if (mix->action == QLatin1String("pause")) {
        m_zqLiveKit->pasueMix();
    } else if (mix->action == QLatin1String("stop")) {
        m_zqLiveKit->stopMix();
    }
}

void ZQLiveKitBusiness::handleZQJSMultiAudioEvent(const std::shared_ptr<ZQJSMultiAudioEvent>& effect) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    if (!effect || ignoresRemotePlay(effect->isRemotePlay) || !m_zqLiveKit)
        return;
    if (effect->action == QLatin1String("play")) {
        m_zqLiveKit->playEffect(effect->audio_id, audioSource(effect->src), effect->loop,
                                effect->isRemotePlay);
    } else if (effect->action == QLatin1String("stop")) {
        // An id of 0 on a stop means all effects, so an effect started with id 0 can't be stopped
        // alone.
        if (effect->audio_id != 0)
            m_zqLiveKit->stopEffect(effect->audio_id);
        else
            m_zqLiveKit->stopAllEffects();
    }
}

void ZQLiveKitBusiness::handleZQJSSetVoumeEvent(const std::shared_ptr<ZQJSSetVoumeEvent>& volume) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    if (!volume || !m_roomInfo || !m_zqLiveKit)
        return;
    // A volume event counts only for a student and only when it names that student. Teachers and
    // other participants' events leave the level alone.
    if (m_roomInfo->role == Student && volume->uid == m_roomInfo->userid())
        m_zqLiveKit->changeVolumeLevel(qint64(volume->volume));
}

void ZQLiveKitBusiness::handleZQJSMuteRemoteAudioEvent(
    const std::shared_ptr<ZQJSMuteRemoteAudioEvent>& mute) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    if (!mute)
        return;
    for (const ZQMuteRemoteModel& entry : mute->muteRemoteList.value_or(QList<ZQMuteRemoteModel>())) {
        // Only the word "close" mutes; other text unmutes. The report after it is recorded even if
        // the participant has no tile.
        muteAudioStream(entry.uid, entry.mute() == QLatin1String("close"));
        recordQosEventForInst(
            QStringLiteral("AGORA_AUDIO_MUTE_REMOTE"),
            {{QStringLiteral("extra"),
              QJsonObject{{QStringLiteral("userid"), entry.uid}, {QStringLiteral("msg"), entry.mute()}}}});
    }
}

void ZQLiveKitBusiness::muteAudioStream(const QString& uid, bool muted) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    // The text is used as the map key without trimming or conversion, so "42" finds the tile and
    // "042" does not.
    if (const ZQMVideoModePtr tile = m_liveNodes.value(uid))
        tile->muteAudio(muted);
}

void ZQLiveKitBusiness::stopMixAndEffect() {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    if (!m_zqLiveKit)
        return;
    m_zqLiveKit->stopMix();
    m_zqLiveKit->stopAllEffects();
}

void ZQLiveKitBusiness::updateStars() {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    for (const ZQMVideoModePtr& tile : m_liveNodes.values()) {
        // Tiles whose participant is not online by signal keep the stars they show.
        if (tile->isSignalOnline())
            tile->updateStar();
    }
}

// ---- devices

QList<ZQDeviceItem> ZQLiveKitBusiness::deviceListWithDeviceType(ZQDeviceItem::Type type) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    QList<ZQDeviceItem> list;
    if (!m_zqLiveKit)
        return list;
    // The lambda writes to a local variable, so this depends on the adapter calling back before
    // enumerateDevices returns; the list is handed out right afterwards. An enumeration without a
    // result leaves it empty.
    m_zqLiveKit->enumerateDevices(type, [&list](std::optional<QList<ZQDeviceItem>> devices) {
        list = devices.value_or(QList<ZQDeviceItem>());
    });
    return list;
}

void ZQLiveKitBusiness::answerDeviceList(const std::shared_ptr<ZQJSDeviceListEvent>& request,
                                         ZQDeviceItem::Type type) {
    if (!request)
        return;
    const QList<ZQDeviceItem> devices = deviceListWithDeviceType(type);
    // The page can tell the two cases apart: no adapter answers with no list, while an adapter
    // that found nothing answers with an empty one.
    request->answerDevices(m_zqLiveKit ? std::optional<QList<ZQDeviceItem>>(devices) : std::nullopt);
}

void ZQLiveKitBusiness::handleZQJSCameraListEvent(const std::shared_ptr<ZQJSCameraListEvent>& event) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    answerDeviceList(event, ZQDeviceItem::Camera);
}

void ZQLiveKitBusiness::handleZQJSMicrophoneListEvent(const std::shared_ptr<ZQJSMicrophoneListEvent>& event) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    answerDeviceList(event, ZQDeviceItem::Microphone);
}

void ZQLiveKitBusiness::handleZQJSPlaybackListEvent(const std::shared_ptr<ZQJSPlaybackListEvent>& event) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    answerDeviceList(event, ZQDeviceItem::Speaker);
}

qint32 ZQLiveKitBusiness::setSelectedDevice(const ZQDeviceItem& device) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    return m_zqLiveKit ? m_zqLiveKit->setSelectedDevice(device) : -1;
}

void ZQLiveKitBusiness::selectDevice(const std::shared_ptr<ZQJSSelectDeviceEvent>& select,
                                     ZQDeviceItem::Type type) {
    if (!select)
        return;
    ZQDeviceItem item = select->deviceItem();
    // The type comes from the handler and overrides what the event carried, so a camera selection
    // can't switch a microphone.
    item.deviceType = type;
    setSelectedDevice(item);
}

void ZQLiveKitBusiness::handleZQJSSelectCameraEvent(const std::shared_ptr<ZQJSSelectCameraEvent>& event) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    selectDevice(event, ZQDeviceItem::Camera);
}

void ZQLiveKitBusiness::handleZQJSSelectMicrophoneEvent(
    const std::shared_ptr<ZQJSSelectMicrophoneEvent>& event) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    selectDevice(event, ZQDeviceItem::Microphone);
}

void ZQLiveKitBusiness::handleZQJSSelectPlaybackEvent(const std::shared_ptr<ZQJSSelectPlaybackEvent>& event) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    selectDevice(event, ZQDeviceItem::Speaker);
}

qint64 ZQLiveKitBusiness::changeSpeakerBy(const QString& deviceId) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    // The window's three change calls go through nativeLiveKit() and not m_zqLiveKit, and return
    // -1 when it gives null, even if another kind of adapter is in use.
    ZQMAgoraProtocol* native = nativeLiveKit();
    return native ? native->changeSpeakerBy(deviceId) : -1;
}

qint64 ZQLiveKitBusiness::changeMicophoneBy(const QString& deviceId) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    ZQMAgoraProtocol* native = nativeLiveKit();
    return native ? native->changeMicophoneBy(deviceId) : -1;
}

qint64 ZQLiveKitBusiness::changeCameraBy(const QString& deviceId) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    ZQMAgoraProtocol* native = nativeLiveKit();
    return native ? native->changeCameraBy(deviceId) : -1;
}

qint64 ZQLiveKitBusiness::changeVideoCategory(qint64 category) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    qint64 result = 0;
    for (const ZQMVideoModePtr& tile : m_liveNodes.values()) {
        const qint64 tileResult = tile->changeVideoCategory(category);
        // A nonzero result survives later zeros: 0, -3, 0 returns -3. With several nonzero results
        // the last one visited wins, and the order of a QHash is not fixed.
        if (tileResult != 0)
            result = tileResult;
    }
    return result;
}

void ZQLiveKitBusiness::sendCameraEvent(const QRectF& rect, quint64 uid, qint64 moveAction) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    auto event = std::make_shared<ZQJSMoveCameraEvent>();
    // The event is built here and not read from the page, so its name has to be filled in by hand
    // before it is sent.
    event->eventName = ZQJSMoveCameraEvent::eventKey();
    event->setMoveAction(moveAction);
    // There is only one rectangle to report, so each plain field and its partner with the o prefix
    // get the same value.
    event->x = event->ox = rect.x();
    event->y = event->oy = rect.y();
    event->width = event->owidth = rect.width();
    event->height = event->oheight = rect.height();
    event->uid = uid;
    event->timestamp = double(QDateTime::currentMSecsSinceEpoch());
    // Gives 1 when the tile belongs to the user and 2 for another participant's tile or when there
    // is no room info. It depends on whose tile it is and not on who is a teacher.
    event->role = m_roomInfo && uid == m_roomInfo->userid() ? 1 : 2;
    send(event);
}
