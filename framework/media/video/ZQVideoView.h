#pragma once

#include "ZQVideoCanvasParts.h"
#include "ZQVideoRenderViewDelegate.h"
#include "platform/rtc/ZQRtcVideoWidget.h"

#include <QLabel>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QWidget>
#include <memory>

class QLabel;
class ZQAgoraRtcVideoCanvas;

// The render view of one participant of the web classroom, laid over the
// classroom page at the frame the page gives for that user.
//
// It holds, at its full size, a background image shown instead of the video
// while the participant's video is closed, and above it the render view the
// media engine draws into: a plain widget, into which an engine paints its
// frames (or puts a surface of its own as a child). What the engine is handed
// as this user's canvas is `videoCanvas`: an Agora canvas for the render view
// with the Agora engine, the render view itself with the Tencent engine, and
// nothing for another engine type.
//
// While dragging is enabled (`isMoved`), pressing and dragging the mouse moves
// the view, without bounds, and its delegate hears the drag's start, moves and
// end; otherwise the mouse events take their usual way to the parent.
// Main thread only.
class ZQVideoView : public QWidget {
    Q_OBJECT
public:
    enum EngineType : qint64 { Agora = 1, Tencent = 2 };
    // The corners' radius of a new view.
    static constexpr qreal DefaultCornerRadius = 10;
    // The bundle image shown while the participant's video is closed.
    static constexpr const char* BackgroundImageName = "video_bg_image";

    // The frame is applied as setFrame does: a frame it refuses leaves the
    // view empty at the origin.
    ZQVideoView(quint64 uid, const QRectF& frame, qint64 type, QWidget* parent = nullptr);
    ~ZQVideoView() override;

    quint64 uid() const { return m_uid; }
    void setUid(quint64 uid) { m_uid = uid; }

    // Places the view in its parent; the subviews follow to its full size. A
    // frame that is not finite, has a negative size or lies beyond what a
    // widget can take is not applied (logged), and false is answered.
    bool setFrame(const QRectF& frame);
    QRectF frame() const { return QRectF(geometry()); }
    // The same as setFrame.
    bool webTouchesMoveRect(const QRectF& rect) { return setFrame(rect); }

    // Shows the background image instead of the video, or the reverse.
    void showVideoBgView(bool show);

    qreal cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(qreal radius);

    bool isMoved() const { return m_isMoved; }
    void setIsMoved(bool moved) { m_isMoved = moved; }

    // The delegate must be a QObject too; it is held weakly.
    template <class Delegate> void setZqDelegate(Delegate* delegate) {
        m_delegateOwner = delegate;
        m_delegate = delegate;
    }
    ZQVideoRenderViewDelegate* zqDelegate() const { return m_delegateOwner ? m_delegate : nullptr; }

    QObject* videoCanvas() const { return m_parts->videoCanvas(); }
    QLabel* bgImageView() const { return m_bgImageView; }
    ZQRtcVideoWidget* videoRenderView() const { return m_parts->renderView(); }
    // The Agora engine's canvas; none with another engine or after clear.
    ZQAgoraRtcVideoCanvas* canvas() const { return m_parts->canvas(); }
    // The Tencent engine's render view; none with another engine.
    QWidget* glView() const { return m_glView; }
    QPointF lastMovePoint() const { return m_lastMovePoint; }

    // Detaches the Agora canvas from the render view and drops it.
    void clear();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QPointF windowPoint(const QMouseEvent* event) const;
    void updateMask();

    quint64 m_uid;
    bool m_isMoved = false;
    qreal m_cornerRadius = DefaultCornerRadius;
    QPointF m_lastMovePoint;
    QPointer<QObject> m_delegateOwner;
    ZQVideoRenderViewDelegate* m_delegate = nullptr;
    QPointer<QLabel> m_bgImageView;
    std::unique_ptr<ZQVideoCanvasParts> m_parts;
    QPointer<QWidget> m_glView;
};
