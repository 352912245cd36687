#pragma once

#include "ZQRtcVideoRenderTarget.h"

#include <QImage>
#include <QWidget>

// A widget a media engine draws into: it keeps the last frame it was handed
// and paints it at its own size, cropped (Hidden) or with bars (Fit) where the
// picture's shape differs. With no frame it paints nothing, so what lies
// under it shows through. Main thread only.
class ZQRtcVideoWidget : public QWidget, public ZQRtcVideoRenderTarget {
    Q_OBJECT
public:
    explicit ZQRtcVideoWidget(QWidget* parent = nullptr);

    void renderVideoFrame(const ZQRtcVideoFrame& frame, RenderMode mode) override;

    const ZQRtcVideoFrame& lastFrame() const { return m_frame; }
    RenderMode renderMode() const { return m_mode; }

    // Where a picture of the given size lands in a view of the given size.
    static QRect targetRect(const QSize& picture, const QSize& view, RenderMode mode);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ZQRtcVideoFrame m_frame;
    RenderMode m_mode = Hidden;
    // The last frame in colours, at the size it was painted; made again for
    // a new frame or a larger view.
    QImage m_shown;
};
