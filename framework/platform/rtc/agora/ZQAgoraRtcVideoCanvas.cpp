/*
 * Builds the canvas that ties a user id to a weakly held view, in the cropping mode.
 */
#include "ZQAgoraRtcVideoCanvas.h"

std::unique_ptr<ZQAgoraRtcVideoCanvas> ZQAgoraRtcVideoCanvas::canvasWithUserID(quint64 uid, QObject* view) {
    auto canvas = std::make_unique<ZQAgoraRtcVideoCanvas>();
    canvas->uid = uid;
    canvas->view = ZQRtcVideoRenderRef(view);
    canvas->renderMode = ZQRtcVideoRenderTarget::Hidden;
    return canvas;
}
