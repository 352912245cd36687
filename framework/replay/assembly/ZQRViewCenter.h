#pragma once

#include "web/events/replay/ZQRJSBridgeUser.h"

#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QRectF>
#include <QUrl>
#include <memory>

class QWidget;
class ZQCardAnimation;
class ZQMPlaceholderView;
class ZQMStateView;
class ZQMVideoContainer;
class ZQRUserInfoView;
class ZQRoleSource;
class ZQTimerSource;

// Builds, places and keeps consistent one replayed participant's tile on the
// replay's video area: placeholder, container (with the picture and the
// user strip), state overlay and card animation. A replay tile is only
// watched: no commands, no drags. Every view is made on first use.
//
// The teacher's tile and the watcher's own are whole tiles; a classmate's
// tile is its container alone.
class ZQRViewCenter : public QObject {
    Q_OBJECT

public:
    struct Services {
        const ZQRoleSource& role;
        ZQTimerSource& timers;
        // Scales the placeholder's and the status cards' texts.
        qreal screenRadio;
        // A device that shows classmates' pictures only as a stand-in, and
        // among those one too weak for anything but the notice.
        bool isRillDevice = false;
        bool isLowDevice = false;
    };

    ZQRViewCenter(const ZQRJSBridgeUser& user, bool isTeacher, quint64 ownerId, Services services,
                  QObject* parent = nullptr);
    ~ZQRViewCenter() override;

    // Builds the tile in `parent` at `frame`; `isOther`: a classmate's tile.
    void setupView(QWidget* parent, const QRectF& frame, bool isOther);
    // Where the participant's player draws.
    QWidget* renderView();
    QRectF originFrame() const { return m_originFrame; }
    // Moves the container a turn of the event loop later.
    void resetFrameTo(const QRectF& frame, bool absent);
    void resetVideoFrame();
    // Takes every view off the video area.
    void clean();

    void refreshStatusBy(quint64 mask);
    void refreshStateBy(quint64 mask);
    void changeVideoVisibililty(bool visible);
    void showName(const QString& name);
    void updateUser(const QString& name);
    void showPen(const QPixmap& pen);
    void starsArrival(qint64 count);
    void cardFlipByURL(const QUrl& url, qint64 totalPoint);
    void playerInFailure();

    // Whether the container sits at its place, give or take 5 points.
    bool isEmbed() const;
    QRectF videoFrame() const;

    const ZQRJSBridgeUser& user() const { return m_user; }
    ZQMVideoContainer* viewStatus();
    ZQMPlaceholderView* viewPlaceholder();
    ZQRUserInfoView* viewUser();
    ZQMStateView* viewState();
    ZQCardAnimation* viewAnimation();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refreshStateViewByAbsent(bool absent);

    bool m_isTeacher;
    quint64 m_ownerId;
    Services m_services;
    ZQRJSBridgeUser m_user;
    QRectF m_originFrame;
    // Never shown: the home of the views no tile places, so that showing
    // them shows nothing.
    std::unique_ptr<QWidget> m_offstage;
    QPointer<ZQMStateView> m_viewState;
    QPointer<ZQMVideoContainer> m_viewStatus;
    QPointer<ZQMPlaceholderView> m_viewPlaceholder;
    QPointer<QWidget> m_renderView;
    bool m_renderViewMade = false;
    QPointer<ZQRUserInfoView> m_viewUser;
    QPointer<ZQCardAnimation> m_viewAnimation;
};
