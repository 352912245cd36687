#pragma once

#include "web/status/ZQMacPageStatusView.h"
#include "web/status/ZQNSView.h"

#include <QObject>
#include <QPointer>

class ZQMacErrorView;
class ZQMainWebViewController;
class ZQRoleSource;
class ZQSwitchRoute;

// The main container's page status overlay, laid over its browser and
// following its size: after a failed load an error page takes the browser's
// place, with the line check's advice, a reload button and line stepping; a
// good load shows the browser again. It is the overlay's delegate.
class ZQPageStatusController : public QObject, public ZQPageStatusViewDelegate {
    Q_OBJECT
public:
    static constexpr int ErrorViewHeight = 436;

    ZQPageStatusController(ZQMainWebViewController& container, ZQSwitchRoute& route,
                           const ZQRoleSource& role);

    ZQMacPageStatusView* pageStatusView() const { return m_pageStatusView; }

    // The result of a load: the error page for a failure, the browser otherwise.
    void didLoadFinish(bool failed);

    // The error page, made on first use: a white view holding the error view
    // in its middle. Making it starts a line check.
    QWidget* errorView();
    // The error page's error view, when the page exists.
    ZQMacErrorView* macErrorView() const;

    // The reload button: the browser again, the best line of the last check,
    // a reload and a new check.
    void onRefreshBtnClick();
    // Clears the advice, titles the reload button for the role and starts a
    // line check whose advice fills the label.
    void refreshErrorStatus();
    // The line-change button: lines 1, 2, 3, 4, 1, … in turn, one counter for
    // the whole program.
    void changeDomain();

    // ZQPageStatusViewDelegate
    QWidget* viewForStatus(qint64 status) override;
    void zqPageStatusViewDidShowStatus(ZQMacPageStatusView* view, qint64 status) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ZQMainWebViewController& m_container;
    ZQSwitchRoute& m_route;
    const ZQRoleSource& m_role;
    QPointer<ZQMacPageStatusView> m_pageStatusView;
    QPointer<ZQNSView> m_errorView;
};
