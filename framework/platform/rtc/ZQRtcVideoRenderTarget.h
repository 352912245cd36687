#pragma once

#include "ZQRtcVideoFrame.h"
#include "platform/threading/ZQThreadCheck.h"

#include <QImage>
#include <QObject>
#include <QPointer>

// What a media engine draws one participant's video into. A view implements
// it next to being a QObject (a QWidget that paints the last frame it was
// given, for instance) and hands itself to the engine as a canvas.
//
// The engine holds the view weakly: a view may go away at any time and the
// engine then stops drawing into it. Frames are delivered on the main thread
// only, so a widget may repaint straight from the call.
class ZQRtcVideoRenderTarget {
public:
    // How a picture of another shape covers the view.
    enum RenderMode : int {
        Hidden = 1, // fill the whole view, cropping what does not fit
        Fit = 2,    // show the whole picture, with bars where it does not fill the view
    };

    virtual ~ZQRtcVideoRenderTarget() = default;

    // The picture to show from now on, already mirrored where the engine was
    // asked to. A null frame means there is no video to show. A frame may
    // hold a decoder's planes: a view turns it into colours when it paints.
    virtual void renderVideoFrame(const ZQRtcVideoFrame& frame, RenderMode mode) = 0;
};

// A weak reference to a view that implements ZQRtcVideoRenderTarget. Copies
// may travel between threads; the target is reached on the main thread only.
class ZQRtcVideoRenderRef {
public:
    ZQRtcVideoRenderRef() = default;
    // An object that does not implement the interface gives an empty reference.
    explicit ZQRtcVideoRenderRef(QObject* view)
        : m_target(dynamic_cast<ZQRtcVideoRenderTarget*>(view)) {
        if (m_target)
            m_owner = view;
    }

    bool isEmpty() const { return m_owner.isNull(); }
    QObject* object() const { return m_owner.data(); }
    // Main thread only.
    ZQRtcVideoRenderTarget* target() const {
        ZQ_ASSERT_THREAD(ZQThreadCheck::onMainThread());
        return m_owner ? m_target : nullptr;
    }
    bool operator==(const ZQRtcVideoRenderRef& other) const { return m_owner == other.m_owner; }

private:
    QPointer<QObject> m_owner;
    ZQRtcVideoRenderTarget* m_target = nullptr;
};
