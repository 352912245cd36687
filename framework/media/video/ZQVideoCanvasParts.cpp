/*
 * Creates the render widget inside the host and picks what the engine gets as its canvas.
 */
#include "ZQVideoCanvasParts.h"

#include "platform/rtc/ZQRtcVideoWidget.h"
#include "platform/rtc/agora/ZQAgoraRtcVideoCanvas.h"

ZQVideoCanvasParts::ZQVideoCanvasParts(quint64 uid, qint64 type, QWidget* host) {
    // Without a host or a known type all the pointers stay null.
    if (!host || (type != Agora && type != Tencent))
        return;
    // The host owns the widget as its parent, so only weak pointers to it are kept.
    auto* render = new ZQRtcVideoWidget(host);
    render->setObjectName(QStringLiteral("videoRenderView"));
    render->setGeometry(host->rect());
    m_renderView = render;
    if (type == Tencent) {
        m_videoCanvas = render;
    } else {
        m_canvas = ZQAgoraRtcVideoCanvas::canvasWithUserID(uid, render);
        m_videoCanvas = m_canvas.get();
    }
}

ZQVideoCanvasParts::~ZQVideoCanvasParts() = default;

void ZQVideoCanvasParts::clear() {
    // The view is taken off first, so the canvas no longer refers to the widget when it is
    // dropped.
    if (m_canvas)
        m_canvas->view = ZQRtcVideoRenderRef();
    m_canvas.reset();
}
