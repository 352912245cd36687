#pragma once

#include "ZQMVideoMode.h"
#include "classroom/room/ZQRoomUser.h"
#include "media/livekit/ZQMAgoraDelegate.h"
#include "web/bridge/ZQJSBridgeEvent.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QPointF>
#include <QRectF>
#include <QStringList>
#include <QtGlobal>
#include <functional>
#include <optional>

class QWidget;

// A tile being dragged by the user: whose, and where it was last put.
struct ZQMOfflineUserFrame {
    quint64 uid = 0;
    QRectF frame;
};

// What the live business and the tiles ask of the classroom window, which is
// also the media adapter's window delegate: the window's geometry and class
// state, the tiles' moves and actions, which the window tells the page, and
// the cards, stars and chat it shows. Every operation is optional: the
// defaults ignore the call or answer that nothing is known.
class ZQMLiveViewDelegate : public ZQMAgoraDelegate {
public:
    // ---- the window

    // The view that holds the tiles.
    virtual QWidget* viewParent() const { return nullptr; }
    // The courseware's browser view.
    virtual QWidget* pptViewOfSuperView() const { return nullptr; }
    virtual bool isClassBegan() const { return false; }
    // The slot of the tile at the index; a zero rectangle when there is none.
    virtual QRectF frameAtIndex(quint64 index) const {
        Q_UNUSED(index)
        return QRectF();
    }
    // Where tiles may be dragged and put on stage.
    virtual QRectF frameOfActiveRegion() const { return QRectF(); }
    // Whether the rectangle lies wholly in the courseware.
    virtual bool isRectValide(const QRectF& rect) const {
        Q_UNUSED(rect)
        return false;
    }
    // The live business's stage region, when the window knows one.
    virtual std::optional<QRectF> getPPTWebViewFrame() const { return std::nullopt; }

    // ---- what tiles do, told to the page

    // The program moved the tile at the index to the rectangle.
    virtual void contentViewAtIndex(quint64 index, const ZQRoomUser& user, const QRectF& rect) {
        Q_UNUSED(index)
        Q_UNUSED(user)
        Q_UNUSED(rect)
    }
    // The user drags a tile's view: press (the view still in its slot when
    // embedded), moves and release. Points are not used.
    virtual void videoViewTouchesBegan(QWidget* view, const QPointF& point, quint64 index,
                                       const ZQRoomUser& user, bool isEmbed) {
        Q_UNUSED(view)
        Q_UNUSED(point)
        Q_UNUSED(index)
        Q_UNUSED(user)
        Q_UNUSED(isEmbed)
    }
    virtual void videoViewTouchesMove(QWidget* view, const QPointF& point, quint64 index,
                                      const ZQRoomUser& user) {
        Q_UNUSED(view)
        Q_UNUSED(point)
        Q_UNUSED(index)
        Q_UNUSED(user)
    }
    virtual void videoViewTouchesEnd(QWidget* view, const QPointF& point, quint64 index,
                                     const ZQRoomUser& user) {
        Q_UNUSED(view)
        Q_UNUSED(point)
        Q_UNUSED(index)
        Q_UNUSED(user)
    }
    virtual void videoViewDoubleClick(QWidget* view, const QPointF& point, quint64 index,
                                      const ZQRoomUser& user) {
        Q_UNUSED(view)
        Q_UNUSED(point)
        Q_UNUSED(index)
        Q_UNUSED(user)
    }
    virtual void sendJSEvent(const ZQJSBridgeEventPtr& event) { Q_UNUSED(event) }
    virtual void allStudentsOnStage(bool onStage) { Q_UNUSED(onStage) }
    virtual void doubleClickToRefreshLayout(const ZQMVideoModePtr& tile) { Q_UNUSED(tile) }
    // A confirmation whose buttons do nothing further.
    virtual void showAlertWithTips(const QString& message, const QStringList& buttons) {
        Q_UNUSED(message)
        Q_UNUSED(buttons)
    }

    // ---- stars, cards and chat

    // A star flies from the window's centre into the rectangle; the
    // completion runs once when it is done or stopped.
    virtual void conferStarTo(const QRectF& target, std::function<void()> completion) {
        Q_UNUSED(target)
        Q_UNUSED(completion)
    }
    // The teacher picks a card for the student.
    virtual void sendStarToStudentWithUserName(const QString& userName, quint64 uid) {
        Q_UNUSED(userName)
        Q_UNUSED(uid)
    }
    // Chat messages the teacher receives.
    virtual void recieveRemoteMessages(const QJsonValue& messages) { Q_UNUSED(messages) }
    virtual void refreshRecieveStarCardId(qint64 cardId, qint64 totalCard) {
        Q_UNUSED(cardId)
        Q_UNUSED(totalCard)
    }
    // A list of {"id", "count"}.
    virtual void startInitialCards(const QJsonArray& cards) { Q_UNUSED(cards) }
    // The window's record of a tile being dragged (its offlineUserFrameDict).
    virtual std::optional<ZQMOfflineUserFrame> offlineUserFrame() const { return std::nullopt; }
};
