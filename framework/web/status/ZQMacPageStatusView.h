#pragma once

#include "ZQPageStatusViewDelegate.h"
#include "ui/ZQAnimationClock.h"

#include <QPointer>
#include <QWidget>

class ZQRoleSource;

// An overlay that shows one view per page status (idle, loading, empty,
// error), filling itself with it. The delegate may give the view of a status;
// otherwise the overlay makes its own, except for idle, which only a delegate
// gives. With `hideWhenIdle` the overlay is hidden while idle. Each view is
// made on first use and kept among the overlay's children, a delegate's view
// too; the ones not shown are hidden.
class ZQMacPageStatusView : public QWidget {
    Q_OBJECT
public:
    enum Status : qint64 { Idle = 0, Loading = 1, Empty = 2, Error = 3 };

    // Starts idle with `hideWhenIdle` set, so hidden. The role picks the texts
    // of the overlay's own views; the clock runs its loading animation. Both
    // must outlive the overlay.
    explicit ZQMacPageStatusView(const ZQRoleSource& role, QWidget* parent = nullptr,
                                 ZQAnimationClock& clock = ZQAnimationClock::system());
    ~ZQMacPageStatusView() override;

    qint64 status() const { return m_status; }
    void setStatus(qint64 status);

    bool hideWhenIdle() const { return m_hideWhenIdle; }
    void setHideWhenIdle(bool hide);

    // The delegate must be a QObject too; it is held weakly.
    template <class Delegate> void setDelegate(Delegate* delegate) {
        m_delegateOwner = delegate;
        m_delegate = delegate;
    }
    ZQPageStatusViewDelegate* delegate() const { return m_delegateOwner ? m_delegate : nullptr; }

    // The view of a status, made when it is first asked for: 1 loading,
    // 2 empty, 3 error, anything else idle.
    QWidget* viewForStatus(qint64 status);
    QWidget* idleView();
    QWidget* loadingView();
    QWidget* emptyView();
    QWidget* errorView();
    // The view shown now, if any.
    QWidget* currentView() const { return m_currentView; }

    // Shows the status's view in place of every other subview.
    void addViewForStatus(qint64 status);
    // Deletes the four views, a delegate's among them (they are made or asked
    // for again when next needed), and shows the current status's view.
    void reloadViews();

    // The overlay's own views.
    static QWidget* defaultEmptyView(const ZQRoleSource& role);
    static QWidget* defaultErrorView(const ZQRoleSource& role);
    QWidget* defaultLoadingView();

    // Without a shown subview, while idle and not hidden, takes in the idle
    // view (asking the delegate each time it has none); the shown view fills
    // the overlay.
    void layoutViews();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QWidget* adopt(QWidget* view);
    QWidget* delegateView(qint64 status);
    void removeAllSubviews();
    void present(QWidget* view);
    bool hasSubview() const;

    const ZQRoleSource& m_role;
    ZQAnimationClock& m_clock;
    qint64 m_status = Idle;
    bool m_hideWhenIdle = false;
    QPointer<QObject> m_delegateOwner;
    ZQPageStatusViewDelegate* m_delegate = nullptr;
    QPointer<QWidget> m_idleView;
    QPointer<QWidget> m_loadingView;
    QPointer<QWidget> m_emptyView;
    QPointer<QWidget> m_errorView;
    QPointer<QWidget> m_currentView;
};
