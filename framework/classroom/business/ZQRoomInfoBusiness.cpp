/*
 * Holds the current room information and decides which receiver hears about it. Two sources feed
 * it: the native request started by run() and the page's "enterNativeRoom". Whichever delivers
 * first goes through fillRoomInfoAndNotifyWait to the first receiver; after that, page events
 * update the stored copy and go out through notifyRoomInfoChanged. Receivers are called at once
 * and the first room is not repeated, so they need to be set before run() or any page event.
 */
#include "ZQRoomInfoBusiness.h"

#include "classroom/room/ZQJSEnterNativeRoomEvent.h"
#include "platform/threading/ZQThreadCheck.h"
#include "web/events/classroom/video/ZQAddStudentEvent.h"
#include "web/events/classroom/video/ZQChangeTeacherEvent.h"

#include <QLoggingCategory>
#include <QPointer>

Q_LOGGING_CATEGORY(lcRoomInfoBusiness, "tandeo.classroom.roominfo.business")

ZQRoomInfoBusiness::ZQRoomInfoBusiness(std::shared_ptr<ZQJSEventCenter> jsCenter, const QString& classId,
                                       const QString& classToken, const QStringList& roomInfoHosts,
                                       ZQRequestManager& sender, QObject* parent)
    : ZQBaseBusiness(std::move(jsCenter), parent)
    , m_roomInfoTool(new ZQMRoomInfoTool(classId, classToken, roomInfoHosts, sender, this)) {}

void ZQRoomInfoBusiness::routeJSEvents(ZQJSEventCenter& center) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    ZQJSEventRoutes(center, *this)
        .on<ZQJSEnterNativeRoomEvent>(&ZQRoomInfoBusiness::handleZQJSEnterNativeRoomEvent)
        .on<ZQChangeTeacherEvent>(&ZQRoomInfoBusiness::handleZQChangeTeacherEvent)
        .on<ZQAddStudentEvent>(&ZQRoomInfoBusiness::handleZQAddStudentEvent);
}

void ZQRoomInfoBusiness::run() {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    QPointer<ZQRoomInfoBusiness> self(this);
    m_roomInfoTool->reqRoomInfoWithFinish(
        [self](const std::optional<ZQRoomInfo>& roomInfo, const std::optional<ZQRequestError>& error) {
            // The reply can outlive the business, so self is tested before anything is read
            // through it. A room the page delivered while the request was running wins over the
            // reply. A failed request stores nothing, so the page's next "enterNativeRoom" still
            // counts as the first.
            if (!self || error || !roomInfo || self->m_roomInfo)
                return;
            self->fillRoomInfoAndNotifyWait(*roomInfo);
        });
}

void ZQRoomInfoBusiness::fillRoomInfoAndNotifyWait(const ZQRoomInfo& roomInfo) {
    // Stored before the call, so a receiver that reads roomInfo() already finds the room.
    m_roomInfo = roomInfo;
    if (m_reqInfoFinsih)
        m_reqInfoFinsih(*m_roomInfo);
}

void ZQRoomInfoBusiness::notifyRoomInfoChanged() {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    if (m_roomUserChanged && m_roomInfo)
        m_roomUserChanged(*m_roomInfo);
}

void ZQRoomInfoBusiness::handleZQJSEnterNativeRoomEvent(
    const std::shared_ptr<ZQJSEnterNativeRoomEvent>& enter) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    if (!enter)
        return;
    if (!enter->roomInfo) {
        qCWarning(lcRoomInfoBusiness) << "\"enterNativeRoom\" without a room object is ignored";
        return;
    }
    if (!m_roomInfo) {
        fillRoomInfoAndNotifyWait(*enter->roomInfo);
        return;
    }
    // Replaces the whole room: users added by addUser since the last one remain only if the new
    // object carries them.
    m_roomInfo = enter->roomInfo;
    notifyRoomInfoChanged();
}

void ZQRoomInfoBusiness::addUser(const char* eventKey, const std::optional<ZQJSBridgeUser>& user) {
    // Before the first room there is no roster to change, and the window would
    // hand the live business none.
    if (!m_roomInfo) {
        qCWarning(lcRoomInfoBusiness) << eventKey << "before the first room information is ignored";
        return;
    }
    // The change is announced even when the event carried no user.
    m_roomInfo->addJSUser(user);
    notifyRoomInfoChanged();
}

void ZQRoomInfoBusiness::handleZQChangeTeacherEvent(const std::shared_ptr<ZQChangeTeacherEvent>& change) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    if (change)
        addUser("\"changeTeacherVideo\"", change->user);
}

void ZQRoomInfoBusiness::handleZQAddStudentEvent(const std::shared_ptr<ZQAddStudentEvent>& add) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    if (add)
        addUser("\"addStudent\"", add->user);
}
