/*
 * Builds the classroom's business objects on first use and feeds the room data they deliver into
 * the window. Each getter creates its object once, and only while the window has not exited and
 * the page's event centre exists, so callers must expect null. Creating the room business also
 * creates the endpoint and live ones and links them. Room info arrives through callbacks, is
 * completed with the window's own values, goes to the live business and is then stored for the
 * panels.
 */
#include "ZQNativeMathViewController.h"

#include "classroom/business/ZQLiveKitBusiness.h"
#include "classroom/business/ZQRoomBusiness.h"
#include "classroom/business/ZQRoomInfoBusiness.h"
#include "classroom/context/ZQClassroomContext.h"
#include "network/endpoints/business/ZQEPBusiness.h"
#include "panels/cards/ZQNCardContainerView.h"
#include "panels/topbar/ZQMRecordTimerHelper.h"
#include "panels/topbar/ZQNTopBar.h"

#include <QLabel>
#include <QPointer>

// ---- businesses

ZQRoomBusiness* ZQNativeMathViewController::roomBS() {
    // m_roomBS is filled before epBS() runs, so a newly made endpoint business finds it and links
    // itself. epBS() never calls back into roomBS(), so the two getters cannot recurse.
    if (!m_roomBS && !m_exited && m_jsCenter) {
        m_roomBS = ZQRoomBusiness::make(m_jsCenter, m_services.room(), m_services.roomOptions);
        m_roomBS->setRoomID(m_classroomID);
        if (ZQEPBusiness* endpoint = epBS())
            m_roomBS->setEpDelegate(endpoint);
        if (ZQLiveKitBusiness* live = liveBS())
            m_roomBS->setDelegate(live);
        m_roomBS->setAlertDelegate(this);
        QPointer<ZQNativeMathViewController> self(this);
        m_roomBS->setBackHomeBlock([self] {
            if (self)
                self->userExit();
        });
        // Needed when the endpoint business was made before this one: m_roomBS was still null
        // then, so epBS() had nothing to link to.
        if (m_epBS)
            m_epBS->setDelegate(m_roomBS.get());
    }
    return m_roomBS.get();
}

ZQEPBusiness* ZQNativeMathViewController::epBS() {
    if (!m_epBS && !m_exited && m_jsCenter) {
        m_epBS = std::make_unique<ZQEPBusiness>(m_jsCenter, m_services.chooseEp, m_services.qos);
        m_epBS->setRoomID(m_classroomID);
        if (m_roomBS)
            m_epBS->setDelegate(m_roomBS.get());
        m_epBS->setController(this);
        QPointer<ZQNativeMathViewController> self(this);
        m_epBS->setBackHomeBlock([self] {
            if (self)
                self->userExit();
        });
    }
    return m_epBS.get();
}

ZQLiveKitBusiness* ZQNativeMathViewController::liveBS() {
    if (!m_liveBS && !m_exited && m_jsCenter) {
        m_liveBS = std::make_unique<ZQLiveKitBusiness>(m_jsCenter, m_services.live(), m_services.liveOptions);
        m_liveBS->setSTotalCount(m_sTotalCount);
        m_liveBS->setViewDelegate(this);
        // Any list counts, an empty one too: the adapter could be asked.
        const QList<ZQDeviceItem> microphones = m_liveBS->deviceListWithDeviceType(ZQDeviceItem::Microphone);
        Q_UNUSED(microphones)
        m_services.classroom.setLocalLasMics(true);
    }
    return m_liveBS.get();
}

ZQRoomInfoBusiness* ZQNativeMathViewController::roomInfoBS() {
    if (!m_roomInfoBS && !m_exited && m_jsCenter) {
        m_roomInfoBS = std::make_unique<ZQRoomInfoBusiness>(m_jsCenter, m_classroomID, m_classroomToken,
                                                            m_services.roomInfoHosts, m_services.sender);
        // Callbacks hold a guarded pointer, since an answer may arrive after the window is
        // destroyed.
        QPointer<ZQNativeMathViewController> self(this);
        m_roomInfoBS->reqRoomInfo([self](const ZQRoomInfo& info) {
            if (self)
                self->onReqRoomInfo(info);
        });
        m_roomInfoBS->setRoomUserChanged([self](const ZQRoomInfo& info) {
            if (self)
                self->onRoomUserChanged(info);
        });
    }
    return m_roomInfoBS.get();
}

ZQMRecordTimerHelper& ZQNativeMathViewController::recordHelperMade() {
    // Unlike the business getters this has no exit check, because it returns a reference and must
    // always have an object. onReqRoomInfo() checks for exit before calling it.
    if (!m_recordHelper) {
        QPointer<ZQNativeMathViewController> self(this);
        m_recordHelper = std::make_unique<ZQMRecordTimerHelper>(
            [self](const QString& text) {
                if (self && self->m_topBar)
                    self->m_topBar->updateRecordTime(text);
            },
            m_times.classClock, m_times.timers);
    }
    return *m_recordHelper;
}

// The student total and the disguise flag belong to the window, so they are written over whatever
// the received info holds, on the first answer and on each later change.
ZQRoomInfo ZQNativeMathViewController::completed(ZQRoomInfo info) const {
    info.sTotalCount = m_sTotalCount;
    info.setIsDisguise(m_isDisguise);
    return info;
}

void ZQNativeMathViewController::onReqRoomInfo(const ZQRoomInfo& received) {
    if (m_exited)
        return;
    m_cardContainerView->show();
    const ZQRoomInfo info = completed(received);
    if (ZQLiveKitBusiness* live = liveBS())
        live->userEnterRoom(info);
    // Must be stored before requestProblems(), which builds its settings key from the user id in
    // m_roomInfo; otherwise the key would use user 0.
    m_roomInfo = info;
    requestProblems();
    recordHelperMade().startWithTime(info.startTime, info.endTime);
    m_topBar->labClassName()->setText(info.title);
}

void ZQNativeMathViewController::onRoomUserChanged(const ZQRoomInfo& received) {
    if (m_exited)
        return;
    const ZQRoomInfo info = completed(received);
    if (ZQLiveKitBusiness* live = liveBS())
        live->onRoomUserChanged(info);
    m_roomInfo = info;
}
