#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <memory>

// What the Agora engine is handed to show one user's video: the user, the
// widget the frames are drawn into and how a picture of another shape fills
// it. The engine draws into the widget; the canvas neither owns nor paints it.
class ZQAgoraVideoCanvas : public QObject {
    Q_OBJECT
public:
    // The picture fills the whole view, cropped where its shape differs.
    static constexpr qint64 RenderModeHidden = 1;

    ZQAgoraVideoCanvas(quint64 uid, QWidget* view, qint64 renderMode)
        : uid(uid)
        , view(view)
        , renderMode(renderMode) {}

    // The canvas the render views hand to the engine: the user's video filling the view.
    static std::unique_ptr<ZQAgoraVideoCanvas> canvasWithUserID(quint64 uid, QWidget* view) {
        return std::make_unique<ZQAgoraVideoCanvas>(uid, view, RenderModeHidden);
    }

    quint64 uid = 0;
    QPointer<QWidget> view; // none once detached
    qint64 renderMode = RenderModeHidden;
};
