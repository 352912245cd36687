#pragma once

#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>

class QWidget;

// The tile's video delegate: whether the tile may move and resize, the area it
// may move and resize in, and the gestures' reports. Every point is in the
// coordinates of the tile's parent view.
class ZQMathVideoViewDelegate {
public:
    virtual ~ZQMathVideoViewDelegate() = default;
    virtual bool shouldVideoViewScale() = 0;
    virtual bool shouldVideoViewMove() = 0;
    virtual QRectF getPPTFrame() = 0;
    virtual void touchesBeganPoint(QWidget* videoView, const QPointF& point) = 0;
    virtual void touchesMovePoint(QWidget* videoView, const QPointF& point) = 0;
    virtual void touchesEndPoint(QWidget* videoView, const QPointF& point) = 0;
    virtual void scaleBeginPoint(QWidget* videoView, const QPointF& point) = 0;
    virtual void scaleEndPoint(QWidget* videoView, const QPointF& point) = 0;
    virtual void doubleClickPoint(QWidget* videoView, const QPointF& point) = 0;
    virtual void showAlertWithTips(const QString& tips, const QStringList& buttons) = 0;
};

// The tile's tap delegate: whether the tile responds, may be dragged and
// double-clicked, and what the pointer does over it. A question it does not
// answer reads NO; a report it does not take is dropped.
class ZQMathVideoViewTapDelegate {
public:
    virtual ~ZQMathVideoViewTapDelegate() = default;
    virtual bool shouldResponds() = 0;
    virtual void willSendToBack() = 0;
    virtual bool shouldRespondsDoubleClick() { return false; }
    virtual bool shouldRespondsDoubleClickOnStage(bool onStage) {
        Q_UNUSED(onStage);
        return false;
    }
    virtual void cursorMoveInVideoView() {}
    virtual void cursorOutOfVideoView() {}
    virtual void videoViewMove() {}
    virtual void videoViewMoveEnd() {}
    virtual void videoViewDouleClick() {}
    virtual bool shouldDrag() { return false; }
    virtual bool isOnStageProhibit() { return false; }
    virtual void showAlertIfNeed() {}
};

// A tile body as its assembler drives it.
class ZQVideoContainerProtocol {
public:
    virtual ~ZQVideoContainerProtocol() = default;
    // Status mask: bit 4 camera off, bit 1 limited device.
    virtual void refreshStatusBy(quint64 mask) = 0;
    virtual void configureVideo(QWidget* view) { Q_UNUSED(view); }
};
