/*
 * Answers the container and reaches the window and the page for both tiles of the teacher's
 * machine. The window is looked up through delegate() at each use and may be missing. What onStage
 * stores is shown or checked later, when a tap or a stage command asks for it. The two send
 * helpers build the same event and differ in how many users they add.
 */
#include "ZQMTeacherSideVideoMode.h"

#include "classroom-window/services/ZQClassRoomAlertDelegate.h"
#include "classroom-window/services/ZQMLiveViewDelegate.h"
#include "session/ZQUserManager.h"
#include "ui/ZQStringHelpers.h"
#include "web/events/native/tiles/ZQMJSClientToClassRoomEvent.h"

void ZQMTeacherSideVideoMode::onStage(bool prohibited, const QString& message) {
    m_nodeContext.isOnstageProhibit = prohibited;
    m_nodeContext.alertMessage = message;
}

bool ZQMTeacherSideVideoMode::shouldRespondsDoubleClickOnStage(bool onStage) {
    // The class must have begun in either case; off the stage, scaling must be enabled too.
    return (onStage || scaleEnable()) && isClassBegin();
}

void ZQMTeacherSideVideoMode::showAlertIfNeed() {
    if (m_nodeContext.alertMessage.isEmpty())
        return;
    if (ZQMLiveViewDelegate* window = delegate())
        window->showAlertWithTips(m_nodeContext.alertMessage, {tip("Tips_Splite_OK")});
}

QRectF ZQMTeacherSideVideoMode::getPPTFrame() {
    ZQMLiveViewDelegate* window = delegate();
    // An empty frame stands both for no window and for a window that has no courseware frame to
    // give.
    return window ? window->getPPTWebViewFrame().value_or(QRectF()) : QRectF();
}

void ZQMTeacherSideVideoMode::doubleClickPoint(QWidget* videoView, const QPointF& point) {
    ZQMLiveViewDelegate* window = delegate();
    if (!window)
        return;
    // The window's layout may put this tile back: it is held while it runs.
    const ZQMVideoModePtr self = selfPointer();
    window->doubleClickToRefreshLayout(self);
    // The layout refresh may have changed the delegate, so it is asked for again instead of using
    // the earlier pointer.
    if (ZQMLiveViewDelegate* still = delegate())
        still->videoViewDoubleClick(videoView, point, index(), userOrEmpty());
}

void ZQMTeacherSideVideoMode::showAlertWithTips(const QString& tips, const QStringList& buttons) {
    if (ZQMLiveViewDelegate* window = delegate())
        window->showAlertWithTips(tips, buttons);
}

std::unique_ptr<ZMKVideoUICenter> ZQMTeacherSideVideoMode::makeUICenter() {
    auto center = std::make_unique<ZMKVideoUICenter>(services().views(), user(), true,
                                                     ZQMWeak<ZQMCommandDelegate>(this));
    center->setDelegateTap(this);
    return center;
}

void ZQMTeacherSideVideoMode::sendUserState(quint64 action, quint64 uid, quint64 role, bool mute) {
    auto event = std::make_shared<ZQMJSClientToClassRoomEvent>();
    event->eventName = ZQMJSClientToClassRoomEvent::eventKey();
    event->configureActionType(action);
    event->addUser(uid, role, mute);
    sendJSEvent(event);
}

void ZQMTeacherSideVideoMode::sendStudentsState(quint64 action, const QStringList& students, bool mute) {
    auto event = std::make_shared<ZQMJSClientToClassRoomEvent>();
    event->eventName = ZQMJSClientToClassRoomEvent::eventKey();
    event->configureActionType(action);
    // All students travel in one event. An id that is not a number becomes 0, as toULongLong gives
    // 0 on failure.
    for (const QString& student : students)
        event->addUser(student.toULongLong(), StudentRole, mute);
    sendJSEvent(event);
}

QString ZQMTeacherSideVideoMode::tip(const char* key) const {
    return ZQLocalize::localizeTips(services().user, QLatin1String(key));
}

bool ZQMTeacherSideVideoMode::mayConferStar() {
    const ZQMLiveViewDelegate* window = delegate();
    // Without a window the answer is yes, so callers still have to check the window before
    // sending.
    if (window && !window->isClassBegan()) {
        showTips(tip("Tips_Star_Prohabit"), 3);
        return false;
    }
    return true;
}

void ZQMTeacherSideVideoMode::reportReturnToSlot(const QRectF& slot) {
    // Only the slot's size is passed on: a slot at (300, 40) of 160 by 120 is reported as (0, 0,
    // 160, 120).
    if (ZQMLiveViewDelegate* window = delegate())
        window->contentViewAtIndex(index(), userOrEmpty(), QRectF(0, 0, slot.width(), slot.height()));
}
