#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>

class ZQAgoraRtcVideoCanvas;
class ZQVideoCanvasParts;

// A tile's render host: the view the media engine draws the participant's
// video into, and what the participant's node is handed to draw on. The
// engine type is fixed at creation: the Agora engine (1) gets a render view
// with an Agora canvas over it, the Tencent engine (2) the render view itself,
// any other type neither. The render view always has the host's size.
class ZQMVideoView : public QWidget {
    Q_OBJECT
public:
    // A plain host with nothing to draw into.
    explicit ZQMVideoView(QWidget* parent = nullptr);
    ZQMVideoView(quint64 uid, const QRectF& frame, quint64 type, QWidget* parent = nullptr);
    ~ZQMVideoView() override;

    // What the node draws on: the canvas or the render view; none without an engine.
    QObject* videoCanvas() const;
    QWidget* videoRenderView() const;
    ZQAgoraRtcVideoCanvas* canvas() const;

    // Moves and resizes the host; the render view follows at once.
    void setFrame(const QRectF& frame);
    // Puts the render view at the rectangle of the host's own coordinates.
    void setBounds(const QRectF& bounds);
    // Detaches the Agora canvas from its view and releases it.
    void clear();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    std::unique_ptr<ZQVideoCanvasParts> m_parts;
};
