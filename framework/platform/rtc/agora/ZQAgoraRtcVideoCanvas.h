#pragma once

#include "platform/rtc/ZQRtcVideoRenderTarget.h"

#include <QObject>
#include <memory>

// Where the Agora-style engine draws one user's video: the user and the view
// (held weakly; see ZQRtcVideoRenderTarget), and how the picture covers the
// view. The canvas is what a render view hands to the media interface for
// its user.
class ZQAgoraRtcVideoCanvas : public QObject {
    Q_OBJECT
public:
    ZQAgoraRtcVideoCanvas() = default;

    // A canvas drawing the user into the view, filling it and cropping what
    // does not fit. The view must implement ZQRtcVideoRenderTarget; any other
    // object, or none, leaves the canvas without a view.
    static std::unique_ptr<ZQAgoraRtcVideoCanvas> canvasWithUserID(quint64 uid, QObject* view);

    quint64 uid = 0;
    ZQRtcVideoRenderRef view;
    ZQRtcVideoRenderTarget::RenderMode renderMode = ZQRtcVideoRenderTarget::Hidden;
};
