#pragma once

#include "classroom-window/tiles/ZQMHitTestable.h"
#include "classroom-window/tiles/ZQMTileProtocols.h"
#include "classroom-window/tiles/ZQMWeak.h"

#include <QHash>
#include <QWidget>
#include <utility>

class ZQMImageView;
class ZQRoleSource;
class ZQTimerSource;

// The state overlay of a tile, one variant per viewing role: a transparent view
// over the tile holding the user strip, a row of closed-state icons in the top
// left corner and, for the teacher's own tile and a student's tile seen by the
// teacher, an operation bar whose buttons send command codes. Presses other
// than on a shown button fall through to the tile beneath.
//
// Views are made by viewWithUser or make(), which also build their subviews
// (setupView), so that a subclass's strip and icons are its own.
class ZQMStateView : public QWidget,
                     public ZQMHitTestable,
                     public ZQMStateCommonProtocol,
                     public ZQMCommandProtocol {
    Q_OBJECT

public:
    // Collaborators every variant is made with.
    struct Services {
        const ZQRoleSource& role;
        ZQTimerSource& timers;
    };

    // The variant for the tile of user `userId` with participant role `role`
    // (1 a teacher), seen by the logged-in user `ownerId`, a teacher or not.
    // A user id 0 stands for an empty seat.
    static ZQMStateView* viewWithUser(quint64 userId, quint64 role, quint64 ownerId, bool isTeacher,
                                      ZQMWeak<ZQMCommandDelegate> delegate, Services services,
                                      QWidget* parent = nullptr);

    template <class View, class... Args> static View* make(Args&&... args) {
        auto* view = new View(std::forward<Args>(args)...);
        static_cast<ZQMStateView*>(view)->setupView();
        return view;
    }

    ZQMStateView(bool isEmptyUser, Services services, QWidget* parent = nullptr);

    // The scale of the overlay's content: 1 while the stored value is not
    // above 0. Stores min(value, 1).
    qreal radio() const { return m_radio > 0 ? m_radio : 1.0; }
    void setRadio(qreal value);

    bool isPlaceHolderUser() const { return m_isPlaceHolderUser; }
    ZQMCommandDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(ZQMWeak<ZQMCommandDelegate> delegate) { m_delegate = delegate; }
    QWidget* stateContainer() const { return m_stateContainer; }

    // ZQMHitTestable: only a shown button takes a press.
    QWidget* hitTest(const QPointF& point) const override;

    // ZQMStateCommonProtocol
    void refreshStateBy(quint64 mask) override;
    void showPen(const QPixmap& pen) override;
    void showName(const QString& name) override;
    QRectF locationInView(const QWidget* view) const override;
    void starArrival(qint64 count) override;
    void showStateInfo(bool show) override;
    void hideAllState() override;
    void hideAllStateIgnoreMouse() override;
    ZQMUserInfoProtocol* viewUser() const override { return m_viewUser; }
    QList<ZQMImageView*> arrayViews() const override { return m_arrayViews; }

    // ZQMCommandProtocol: the base shows no bar.
    void refreshCommandBy(quint64 mask) override;
    void btnAllStageEnable(bool enabled) override;
    bool isShowing() const override;
    void showCommand() override;
    void hideCommand() override;

    // A new image view of the bundle's image, scaled proportionally.
    ZQMImageView* imgViewWithName(const QString& name);
    // Puts the icons into the state container in a row: 14 points from the
    // left, 7 from the top, each 24 × r square with r at this moment, 5 apart.
    void layoutViewsIn(const QList<ZQMImageView*>& views);

protected:
    // One icon of a variant's row: the state bit and its image.
    struct Icon {
        quint64 bit;
        QString image;
    };

    virtual void setupView();
    virtual ZQMUserInfoProtocol* makeViewUser();
    // Places the subviews for the overlay's size.
    virtual void placeViews();
    // Rebuilds the icon row from the bits of `row` set in `mask`.
    void rebuildIcons(quint64 mask, const QList<Icon>& row);
    void sendCommand(qint64 code);
    const Services& services() const { return m_services; }

    void resizeEvent(QResizeEvent* event) override;

private:
    Services m_services;
    qreal m_radio = 0;
    bool m_isPlaceHolderUser;
    ZQMUserInfoProtocol* m_viewUser = nullptr;
    ZQMWeak<ZQMCommandDelegate> m_delegate;
    QList<ZQMImageView*> m_arrayViews;
    QWidget* m_stateContainer = nullptr;
    QHash<quint64, ZQMImageView*> m_icons;
    qreal m_iconSide = 0;
};
