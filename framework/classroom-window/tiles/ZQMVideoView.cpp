/*
 * Hosts the engine's render view and keeps it fitted to the host. The work on the canvas is left
 * to ZQVideoCanvasParts; a host built without it answers null and ignores clear.
 */
#include "ZQMVideoView.h"

#include "media/video/ZQVideoCanvasParts.h"
#include "platform/rtc/ZQRtcVideoWidget.h"

ZQMVideoView::ZQMVideoView(QWidget* parent)
    : QWidget(parent) {}

ZQMVideoView::ZQMVideoView(quint64 uid, const QRectF& frame, quint64 type, QWidget* parent)
    : QWidget(parent) {
    setGeometry(frame.toRect());
    m_parts = std::make_unique<ZQVideoCanvasParts>(uid, qint64(type), this);
}

// Defined here because unique_ptr needs the complete ZQVideoCanvasParts, which the header only
// declares.
ZQMVideoView::~ZQMVideoView() = default;

QObject* ZQMVideoView::videoCanvas() const {
    return m_parts ? m_parts->videoCanvas() : nullptr;
}

QWidget* ZQMVideoView::videoRenderView() const {
    return m_parts ? m_parts->renderView() : nullptr;
}

ZQAgoraRtcVideoCanvas* ZQMVideoView::canvas() const {
    return m_parts ? m_parts->canvas() : nullptr;
}

void ZQMVideoView::setFrame(const QRectF& frame) {
    setGeometry(frame.toRect());
    // Without waiting for the resize event of a view not yet shown.
    if (QWidget* render = videoRenderView())
        render->setGeometry(rect());
}

void ZQMVideoView::setBounds(const QRectF& bounds) {
    // The rectangle holds only until the next resize or setFrame, which fit the render view to the
    // whole host again.
    if (QWidget* render = videoRenderView())
        render->setGeometry(bounds.toRect());
}

void ZQMVideoView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (QWidget* render = videoRenderView())
        render->setGeometry(rect());
}

void ZQMVideoView::clear() {
    if (m_parts)
        m_parts->clear();
}
