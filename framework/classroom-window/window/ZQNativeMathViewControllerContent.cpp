// What the tiles and the live business ask of the window: its geometry and
// class state, the tiles' moves told to the page, and the page events of the
// window's own actions.
#include "ZQNativeMathViewController.h"

#include "classroom-window/layout/ZQClassroomLayout.h"
#include "classroom-window/layout/ZQClassroomVideoLayouts.h"
#include "classroom-window/star/ZQMSendStarAniView.h"
#include "classroom/business/ZQLiveKitBusiness.h"
#include "panels/alerts/ZQMAlertTool.h"
#include "panels/cards/ZQNCardContainerView.h"
#include "panels/chat/ZQChatBoxView.h"
#include "panels/chat/ZQChatContentModel.h"
#include "panels/topbar/ZQMRecordTimerHelper.h"
#include "platform/threading/ZQThreadCheck.h"
#include "session/ZQUserManager.h"
#include "web/bridge/ZQJSEventCenter.h"
#include "web/events/classroom/video/ZQJSMoveCameraEvent.h"
#include "web/events/native/tiles/ZQMJSClientToClassRoomEvent.h"

#include <QJsonObject>
#include <QWebEngineView>
#include <cmath>

namespace {

// The whole number a text starts with, as the platform's ids read: leading
// blanks, a sign and digits; 0 when there are none.
qint64 integerValue(const QString& text) {
    // Reads " 42abc" as 42 and "-7" as -7. "abc" leaves an empty prefix and "+" a lone sign, so
    // both fail to convert and give 0, as does a number too large for 64 bits.
    const QString trimmed = text.trimmed();
    qsizetype end = 0;
    if (end < trimmed.size() && (trimmed[end] == QLatin1Char('-') || trimmed[end] == QLatin1Char('+')))
        ++end;
    // isDigit() also accepts digits of other scripts; the bound of 128 keeps the prefix to ASCII
    // digits.
    while (end < trimmed.size() && trimmed[end].isDigit() && trimmed[end].unicode() < 128)
        ++end;
    bool ok = false;
    const qint64 value = trimmed.left(end).toLongLong(&ok);
    return ok ? value : 0;
}

// A card's integer as the page gives it: a text by its leading digits, a
// number truncated; a number beyond the integer's range reads as 0, as a text
// beyond it does.
qint64 cardInteger(const QJsonValue& value) {
    if (value.isString())
        return integerValue(value.toString());
    // The integer's range is [-2^63, 2^63), both bounds exact in a double.
    constexpr double Bound = 9223372036854775808.0;
    const double number = std::trunc(value.toDouble());
    return number >= -Bound && number < Bound ? qint64(number) : 0;
}

// Common start of the events the window sends for its own actions; the code selects the action and
// the data carries its fields.
std::shared_ptr<ZQMJSClientToClassRoomEvent> clientToClassroom(quint64 code, const QJsonValue& data) {
    auto event = std::make_shared<ZQMJSClientToClassRoomEvent>();
    event->eventName = ZQMJSClientToClassRoomEvent::eventKey();
    event->data = data;
    event->configureActionType(code);
    return event;
}

} // namespace

// ---- geometry and class state

QWidget* ZQNativeMathViewController::pptViewOfSuperView() const {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    return m_pptWebView;
}

// Before a layout exists the answer is an empty rectangle, so callers get zeros and not an error.
QRectF ZQNativeMathViewController::frameAtIndex(quint64 index) const {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    return m_layoutImp ? m_layoutImp->frameAtIndex(index) : QRectF();
}

QRectF ZQNativeMathViewController::frameOfActiveRegion() const {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    return m_layoutImp ? m_layoutImp->activeRegion() : QRectF();
}

bool ZQNativeMathViewController::isRectValide(const QRectF& rect) const {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    // The whole rectangle must lie inside the slide area; one that sticks out over an edge is
    // refused. Without a layout nothing is valid.
    return m_layoutImp && m_layoutImp->frameOfPPT().contains(rect);
}

std::optional<QRectF> ZQNativeMathViewController::getPPTWebViewFrame() const {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    // No value means there is no live business yet, which differs from an empty region. The member
    // is read directly so that a geometry question does not create the business.
    if (!m_liveBS)
        return std::nullopt;
    return m_liveBS->activeRegion();
}

// ---- tiles moved, told to the page

QRectF ZQNativeMathViewController::frameOfView(QWidget* view) const {
    // Gives the view's place in window coordinates wherever it is parented. A direct child already
    // has them in its geometry, a deeper descendant is mapped up the parent chain, and a view
    // outside this window's tree goes through screen coordinates, since mapTo() works only towards
    // an ancestor.
    if (!view)
        return QRectF();
    if (view->parentWidget() == this)
        return QRectF(view->geometry());
    const QPoint origin =
        isAncestorOf(view) ? view->mapTo(this, QPoint(0, 0)) : mapFromGlobal(view->mapToGlobal(QPoint(0, 0)));
    return QRectF(QPointF(origin), QSizeF(view->size()));
}

void ZQNativeMathViewController::setFrameOfView(QWidget* view, const QRectF& frame) {
    if (!view)
        return;
    // The counterpart of frameOfView(): the frame comes in window coordinates, is rounded to whole
    // pixels, and only its top left corner is mapped into the parent's coordinates. The size needs
    // no mapping.
    QRect target = frame.toRect();
    if (QWidget* parent = view->parentWidget(); parent && parent != this) {
        target.moveTopLeft(isAncestorOf(parent) ? parent->mapFrom(this, target.topLeft())
                                                : parent->mapFromGlobal(mapToGlobal(target.topLeft())));
    }
    view->setGeometry(target);
}

// Tells the page where a tile is and which slot it belongs to. The callers use moveAction 0 for
// the start of a move, 1 for a step and 2 for the end. The rectangle is the tile's present place,
// while the fields starting with "o" describe the slot at the index.
void ZQNativeMathViewController::sendMoveCamera(const ZQRoomUser& user, qint64 moveAction, quint64 index,
                                                const QRectF& rect) {
    auto event = std::make_shared<ZQJSMoveCameraEvent>();
    event->eventName = QStringLiteral("moveCamera");
    event->setMoveAction(moveAction);
    event->x = rect.x();
    event->y = rect.y();
    event->width = rect.width();
    event->height = rect.height();
    event->uid = user.userid;
    const QRectF slot = frameAtIndex(index);
    event->ox = slot.x();
    event->oy = slot.y();
    // The slot's size is cut to whole numbers, so a width of 213.75 goes out as 213, while its
    // origin and the tile's own rectangle keep their fractions.
    event->owidth = std::trunc(slot.width());
    event->oheight = std::trunc(slot.height());
    event->timestamp = double(now());
    event->role = user.role;
    sendJSEvent(event);
}

void ZQNativeMathViewController::contentViewAtIndex(quint64 index, const ZQRoomUser& user,
                                                    const QRectF& rect) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    // A start and an end with the same rectangle make a complete move for the page without any
    // dragging.
    sendMoveCamera(user, 0, index, rect);
    sendMoveCamera(user, 2, index, rect);
}

void ZQNativeMathViewController::videoViewTouchesBegan(QWidget* view, const QPointF& point, quint64 index,
                                                       const ZQRoomUser& user, bool isEmbed) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    Q_UNUSED(point)
    m_lastMoveTime = now();
    // Resizing comes before the start event, because the event reads the view's frame afterwards.
    // With a stage size of 200 by 150 and a centre at (400, 300), the tile goes to x 300, y 225,
    // so its middle stays where it was.
    if (isEmbed && view) {
        // A tile leaving its slot takes the size it has on stage, about its centre.
        const QSizeF size = ZQAllActiveLayout::getActiveSize(frameOfActiveRegion());
        const QPointF centre = frameOfView(view).center();
        setFrameOfView(view, QRectF(centre.x() - size.width() * 0.5, centre.y() - size.height() * 0.5,
                                    size.width(), size.height()));
    }
    sendMoveCamera(user, 0, index, frameOfView(view));
}

void ZQNativeMathViewController::videoViewTouchesMove(QWidget* view, const QPointF& point, quint64 index,
                                                      const ZQRoomUser& user) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    Q_UNUSED(point)
    const qint64 time = now();
    // Limits how often steps reach the page. The time is measured from the last step sent, or from
    // the start of the drag, and a gap of exactly MoveSpacingMs is still skipped. Skipped steps
    // lose nothing lasting, since the end event is not limited and carries the final frame.
    if (time - m_lastMoveTime <= MoveSpacingMs)
        return;
    const QRectF frame = frameOfView(view);
    sendMoveCamera(user, 1, index, frame);
    // Remembers whose tile is being dragged and where, for as long as the drag lasts;
    // videoViewTouchesEnd() clears it.
    m_offlineUserFrame = ZQMOfflineUserFrame{user.userid, frame};
    m_lastMoveTime = time;
}

void ZQNativeMathViewController::videoViewTouchesEnd(QWidget* view, const QPointF& point, quint64 index,
                                                     const ZQRoomUser& user) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    Q_UNUSED(point)
    sendMoveCamera(user, 2, index, frameOfView(view));
    m_offlineUserFrame.reset();
}

void ZQNativeMathViewController::videoViewDoubleClick(QWidget* view, const QPointF& point, quint64 index,
                                                      const ZQRoomUser& user) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    Q_UNUSED(point)
    const QRectF frame = frameOfView(view);
    // The frame is read once and used for both events, so the start and the end agree.
    sendMoveCamera(user, 0, index, frame);
    sendMoveCamera(user, 2, index, frame);
}

void ZQNativeMathViewController::sendJSEvent(const ZQJSBridgeEventPtr& event) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    // Without an event centre the event is dropped silently, so callers need no check of their
    // own.
    if (m_jsCenter && event)
        m_jsCenter->sendJSEvent(event);
}

void ZQNativeMathViewController::allStudentsOnStage(bool onStage) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    if (m_liveBS)
        m_liveBS->onAllStudentsOnStage(onStage);
}

void ZQNativeMathViewController::doubleClickToRefreshLayout(const ZQMVideoModePtr& tile) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    if (m_liveBS)
        m_liveBS->doubleClickToRefreshLayoutWithNode(tile);
}

void ZQNativeMathViewController::showAlertWithTips(const QString& message, const QStringList& buttons) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    // The caller gets no answer about the button pressed; the empty block only fills the
    // parameter.
    showConfirm(message, buttons, [](qint64) {});
}

// ---- stars and cards

void ZQNativeMathViewController::conferStarTo(const QRectF& target, std::function<void()> completion) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    // The completion still runs when the window has exited, so a caller waiting for the animation
    // can carry on.
    if (m_exited) {
        if (completion)
            completion();
        return;
    }
    // The animation view covers the whole window and is its child, so it cannot outlive it. The
    // star flies from the window's centre to the target rectangle.
    auto* star = new ZQMSendStarAniView(rect(), m_times.animations, m_times.timers, this);
    star->show();
    star->raise();
    star->showStarAnimationFromPoint(QRectF(rect()).center(), target, std::move(completion));
}

void ZQNativeMathViewController::refreshRecieveStarCardId(qint64 cardId, qint64 totalCard) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    // The container takes the card id as text, while startInitialCards() passes its ids as numbers
    // inside the models.
    if (m_cardContainerView)
        m_cardContainerView->addCardViewWithCardId(QString::number(cardId), totalCard);
}

void ZQNativeMathViewController::startInitialCards(const QJsonArray& cards) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    if (!m_cardContainerView)
        return;
    QList<ZQNCardModel> models;
    for (const QJsonValue& entry : cards) {
        // An entry that is no card describes none.
        if (!entry.isObject())
            continue;
        const QJsonObject card = entry.toObject();
        ZQNCardModel model;
        // A card object without an id or a count is kept, with 0 for the missing value. Text and
        // number forms are both accepted, so "12" and 12 give the same id.
        model.cardId = cardInteger(card.value(QLatin1String("id")));
        model.cardNumber = cardInteger(card.value(QLatin1String("count")));
        models.append(model);
    }
    m_cardContainerView->creatCardWithCardIds(models);
}

void ZQNativeMathViewController::afterSelectCardWithCardId(const QString& cardId, const QString& userId,
                                                           qint64 cardPoint) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    if (m_exited)
        return;
    // The card id goes to the page as a number although the chooser hands it over as text, while
    // the user id below stays text.
    QJsonObject data{{QStringLiteral("cardId"), integerValue(cardId)},
                     {QStringLiteral("cardPoint"), cardPoint}};
    // "0" is the whole class.
    if (userId != QLatin1String("0"))
        data.insert(QStringLiteral("uid"), userId);
    sendJSEvent(clientToClassroom(ZQMJSClientToClassRoomEvent::SendStudentCard, data));
}

void ZQNativeMathViewController::sendVideoQualityBy(qint64 mode) {
    // The data starts out undefined because the mode is handed over through configureVideo()
    // instead.
    auto event = clientToClassroom(ZQMJSClientToClassRoomEvent::VideoType, QJsonValue(QJsonValue::Undefined));
    event->configureVideo(mode);
    sendJSEvent(event);
}

void ZQNativeMathViewController::afterSelectCmdWithCmdId(qint64 cmdId, const QString& cmdContent,
                                                         qint64 studentId) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    if (m_exited)
        return;
    QJsonObject data{{QStringLiteral("commandId"), cmdId}, {QStringLiteral("content"), cmdContent}};
    // A student id of 0 names no single student, so the key is left out altogether. Here the id is
    // a number under "userId", unlike the text under "uid" in the card event.
    if (studentId != 0)
        data.insert(QStringLiteral("userId"), studentId);
    sendJSEvent(clientToClassroom(ZQMJSClientToClassRoomEvent::ChineseCommand, data));
}

void ZQNativeMathViewController::sendTxtMsg(const QString& text) {
    ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
    if (m_exited)
        return;
    const qint64 userId = qint64(m_services.user.userId());
    // The sender's name is the room name with "(T)" added, so "Li" becomes "Li(T)". Before the
    // room info has arrived the name is just "(T)".
    const QString userName = QStringLiteral("%1(T)").arg(m_roomInfo ? m_roomInfo->username : QString());
    sendJSEvent(clientToClassroom(ZQMJSClientToClassRoomEvent::Messages,
                                  QJsonObject{{QStringLiteral("userId"), userId},
                                              {QStringLiteral("roleType"), 0},
                                              {QStringLiteral("classroomId"), integerValue(m_classroomID)},
                                              {QStringLiteral("userName"), userName},
                                              {QStringLiteral("content"), text}}));
    // The message has gone to the page by now, so without a chat box only the local display is
    // skipped.
    if (!m_chatBoxView)
        return;
    m_chatBoxView->sendTxtMsgSuccess(true);
    // The window adds its own message as a row at once, without waiting for the page to echo it.
    // It uses the same id, name and role as the event, so both sides show the same sender.
    auto row = std::make_shared<ZQChatContentModel>();
    row->userId = userId;
    row->content = text;
    row->roleType = 0;
    row->userName = userName;
    m_chatBoxView->addChatData({row});
}
