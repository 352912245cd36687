#pragma once

#include "classroom-window/tiles/ZQMHitTestable.h"
#include "classroom-window/tiles/ZQMTileProtocols.h"
#include "classroom-window/tiles/ZQMWeak.h"

#include <QWidget>
#include <utility>

class ZQMImageView;
class ZQRoleSource;
class ZQTimerSource;

// The command overlay of a tile, one variant per viewing role: hidden until
// the tile shows it, it dims the tile with a mask and offers buttons along the
// tile's bottom edge, whose presses send command codes. Showing and hiding
// take effect a turn of the main loop later, in the order asked. Presses
// other than on a shown button fall through to the tile beneath.
//
// Views are made by viewWithUser or make(), which also build their subviews.
class ZQMCommandView : public QWidget, public ZQMHitTestable, public ZQMCommandProtocol {
    Q_OBJECT

public:
    struct Services {
        const ZQRoleSource& role;
        ZQTimerSource& timers;
    };

    // The variant by the same rule as the state overlay's.
    static ZQMCommandView* viewWithUser(quint64 userId, quint64 role, quint64 ownerId, bool isTeacher,
                                        ZQMWeak<ZQMCommandDelegate> delegate, Services services,
                                        QWidget* parent = nullptr);

    template <class View, class... Args> static View* make(Args&&... args) {
        auto* view = new View(std::forward<Args>(args)...);
        static_cast<ZQMCommandView*>(view)->setupView();
        return view;
    }

    explicit ZQMCommandView(Services services, QWidget* parent = nullptr);

    ZQMCommandDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(ZQMWeak<ZQMCommandDelegate> delegate) { m_delegate = delegate; }
    ZQMImageView* viewBlur() const { return m_viewBlur; }

    QWidget* hitTest(const QPointF& point) const override;

    void refreshCommandBy(quint64 mask) override;
    void btnAllStageEnable(bool enabled) override;
    // Whether the overlay is shown now; a change still queued does not count.
    bool isShowing() const override;
    void showCommand() override;
    void hideCommand() override;
    // hideCommand 0.1 seconds from now.
    void delayHide();

protected:
    // The operation bar stands this far above the overlay's bottom.
    static constexpr qreal BarBottom = 8;

    virtual void setupView();
    virtual void placeViews();
    void sendCommand(qint64 code);
    const Services& services() const { return m_services; }

    void resizeEvent(QResizeEvent* event) override;

private:
    Services m_services;
    ZQMWeak<ZQMCommandDelegate> m_delegate;
    ZQMImageView* m_viewBlur = nullptr;
};
