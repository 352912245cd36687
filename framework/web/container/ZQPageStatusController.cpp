/*
 * Puts an error page in the browser's place when a load fails and takes it away again when one
 * succeeds. didLoadFinish only sets the overlay's status; as the overlay's delegate, the
 * controller then supplies the view for that status and shows or hides the browser. The error page
 * is built once and kept, and its two buttons lead to a reload and to the next line.
 */
#include "ZQPageStatusController.h"

#include "ZQMainWebViewController.h"
#include "network/route/ZQSwitchRoute.h"
#include "ui/ZQControlHelpers.h"
#include "ui/ZQStringHelpers.h"
#include "web/status/ZQMacErrorView.h"
#include "web/status/ZQMacPageStatusView.h"
#include "web/status/ZQNSView.h"

#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWebEngineView>

namespace {

// Every error page of the program steps on from where the last one stopped.
// Main thread only.
quint64 s_changeDomainCount = 0;

} // namespace

ZQPageStatusController::ZQPageStatusController(ZQMainWebViewController& container, ZQSwitchRoute& route,
                                               const ZQRoleSource& role)
    : QObject(&container)
    , m_container(container)
    , m_route(route)
    , m_role(role)
    , m_pageStatusView(new ZQMacPageStatusView(role, &container)) {
    m_pageStatusView->setDelegate(this);
    m_pageStatusView->setGeometry(container.rect());
    m_pageStatusView->raise();
    // The overlay is in no layout of the container, so its geometry follows the container's resize
    // events through this filter.
    container.installEventFilter(this);
}

bool ZQPageStatusController::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &m_container && event->type() == QEvent::Resize && m_pageStatusView)
        m_pageStatusView->setGeometry(m_container.rect());
    return QObject::eventFilter(watched, event);
}

void ZQPageStatusController::didLoadFinish(bool failed) {
    if (m_pageStatusView)
        m_pageStatusView->setStatus(failed ? ZQMacPageStatusView::Error : ZQMacPageStatusView::Idle);
}

// Only the Error status has a view of its own; null for the others means that the controller
// supplies none.
QWidget* ZQPageStatusController::viewForStatus(qint64 status) {
    return status == ZQMacPageStatusView::Error ? errorView() : nullptr;
}

void ZQPageStatusController::zqPageStatusViewDidShowStatus(ZQMacPageStatusView*, qint64 status) {
    if (QWebEngineView* browser = m_container.webView())
        browser->setVisible(status == ZQMacPageStatusView::Idle);
}

QWidget* ZQPageStatusController::errorView() {
    if (m_errorView)
        return m_errorView;
    QWebEngineView* browser = m_container.webView();
    auto* page = new ZQNSView;
    if (browser)
        page->setGeometry(browser->geometry());
    page->setBackgroundColor(Qt::white);
    auto* errorView = new ZQMacErrorView(m_role, page);
    Math::addTarget(errorView->refreshBtn(), this, [this] { onRefreshBtnClick(); });
    // The block is a plain callback, not a connection that Qt cuts when the controller goes, hence
    // the guarded pointer.
    QPointer<ZQPageStatusController> self(this);
    errorView->setChangeDomainBlock([self] {
        if (self)
            self->changeDomain();
    });
    errorView->setFixedSize(errorView->sizeHint().width(), ErrorViewHeight);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(errorView, 0, Qt::AlignCenter);
    // Must be set before refreshErrorStatus, which finds the label and the button through
    // m_errorView.
    m_errorView = page;
    refreshErrorStatus();
    return page;
}

ZQMacErrorView* ZQPageStatusController::macErrorView() const {
    return m_errorView ? m_errorView->findChild<ZQMacErrorView*>(QString(), Qt::FindDirectChildrenOnly)
                       : nullptr;
}

void ZQPageStatusController::refreshErrorStatus() {
    // The check may answer after the error page is gone, so the answer tests a guarded pointer.
    // The check itself starts even when there is no page.
    QPointer<ZQMacErrorView> errorView(macErrorView());
    if (errorView) {
        errorView->errorTipLabel()->setText(QString());
        errorView->setRefreshTitle(ZQLocalize::localizeCommon(m_role, QStringLiteral("Btn_Title_Reload")));
    }
    m_container.checkDNSStatus([errorView](const QString& advice, qint64) {
        if (errorView)
            errorView->errorTipLabel()->setText(advice);
    });
}

void ZQPageStatusController::onRefreshBtnClick() {
    // Idle comes first, so the browser is back before the reload; if that fails too,
    // didLoadFinish(true) brings the error page again.
    if (m_pageStatusView)
        m_pageStatusView->setStatus(ZQMacPageStatusView::Idle);
    m_container.switchLineIfNeed();
    m_container.refresh();
    refreshErrorStatus();
}

void ZQPageStatusController::changeDomain() {
    m_route.switchRoute(s_changeDomainCount % 4 + 1);
    ++s_changeDomainCount;
}
