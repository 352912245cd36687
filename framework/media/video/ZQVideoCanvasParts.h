#pragma once

#include <QPointer>
#include <memory>

class QObject;
class QWidget;
class ZQAgoraRtcVideoCanvas;
class ZQRtcVideoWidget;

// What a view hosting one participant's video holds for the media engine: a
// render widget filling the host, which the engine draws into, and what the
// participant's node is handed as the canvas. With the Agora engine (type 1)
// that is an Agora canvas over the render widget, with the Tencent engine
// (type 2) the render widget itself; any other type gets neither.
class ZQVideoCanvasParts {
public:
    enum EngineType : qint64 { Agora = 1, Tencent = 2 };

    ZQVideoCanvasParts(quint64 uid, qint64 type, QWidget* host);
    ~ZQVideoCanvasParts();
    ZQVideoCanvasParts(const ZQVideoCanvasParts&) = delete;
    ZQVideoCanvasParts& operator=(const ZQVideoCanvasParts&) = delete;

    ZQRtcVideoWidget* renderView() const { return m_renderView; }
    // The Agora engine's canvas; none with another engine or after clear.
    ZQAgoraRtcVideoCanvas* canvas() const { return m_canvas.get(); }
    QObject* videoCanvas() const { return m_videoCanvas; }

    // Detaches the Agora canvas from the render widget and drops it.
    void clear();

private:
    QPointer<ZQRtcVideoWidget> m_renderView;
    std::unique_ptr<ZQAgoraRtcVideoCanvas> m_canvas;
    QPointer<QObject> m_videoCanvas;
};
