/*
 * Switches an overlay between cached views, one per status. setStatus tells the delegate, stops a
 * running loading view, hides the children, presents the new view and tells the delegate again.
 * The view getters ask the delegate first and, except for idle, fall back on a default; adopt
 * makes the result a hidden child. The cache and m_currentView are QPointers, so a view deleted
 * elsewhere reads as null and is made anew when next asked for.
 */
#include "ZQMacPageStatusView.h"

#include "ZQMacErrorView.h"
#include "ZQMacLoadingView.h"
#include "ui/ZQColor.h"
#include "ui/ZQControlHelpers.h"
#include "ui/ZQStringHelpers.h"

#include <QLabel>
#include <QVBoxLayout>

ZQMacPageStatusView::ZQMacPageStatusView(const ZQRoleSource& role, QWidget* parent, ZQAnimationClock& clock)
    : QWidget(parent)
    , m_role(role)
    , m_clock(clock) {
    // The flag starts out false; going through the setter both turns it on and hides the overlay,
    // since the status is already Idle.
    setHideWhenIdle(true);
}

// The children are deleted only later, in QWidget's destructor, so the loading view is still whole
// here and can end its tick.
ZQMacPageStatusView::~ZQMacPageStatusView() {
    if (auto* loading = qobject_cast<ZQMacLoadingView*>(m_loadingView.data()))
        loading->stopLoading();
}

void ZQMacPageStatusView::setStatus(qint64 status) {
    if (status == m_status)
        return;
    // During this call status() still gives the old value; in the call at the end it gives the new
    // one.
    if (ZQPageStatusViewDelegate* d = delegate())
        d->zqPageStatusViewWillShowStatus(this, status);
    // The cast gives null for a delegate's view of another class, so such a view has to run its
    // own animation.
    if (m_status == Loading) {
        if (auto* loading = qobject_cast<ZQMacLoadingView*>(m_loadingView.data()))
            loading->stopLoading();
    }
    m_status = status;
    removeAllSubviews();
    // Without this, a status that has no view, such as idle without a delegate, would leave
    // currentView pointing at the one just hidden.
    m_currentView = nullptr;
    if (QWidget* view = viewForStatus(status))
        present(view);
    if (status == Loading) {
        auto* loading = qobject_cast<ZQMacLoadingView*>(m_currentView.data());
        if (loading && !loading->isLoading())
            loading->startLoading();
    }
    if (m_hideWhenIdle)
        setVisible(status != Idle);
    // The delegate is looked up again because it may have been deleted during the switch.
    if (ZQPageStatusViewDelegate* d = delegate())
        d->zqPageStatusViewDidShowStatus(this, status);
}

// Turning the flag off does not bring a hidden overlay back; from then on setStatus leaves the
// visibility alone and showing is up to the caller.
void ZQMacPageStatusView::setHideWhenIdle(bool hide) {
    m_hideWhenIdle = hide;
    if (hide && m_status == Idle)
        setVisible(false);
}

QWidget* ZQMacPageStatusView::viewForStatus(qint64 status) {
    switch (status) {
    case Loading:
        return loadingView();
    case Error:
        return errorView();
    case Empty:
        return emptyView();
    default:
        return idleView();
    }
}

QWidget* ZQMacPageStatusView::delegateView(qint64 status) {
    ZQPageStatusViewDelegate* d = delegate();
    return d ? adopt(d->viewForStatus(status)) : nullptr;
}

// Idle has no default, so the result may be null, and then the delegate is asked again at the next
// call.
QWidget* ZQMacPageStatusView::idleView() {
    if (!m_idleView)
        m_idleView = delegateView(Idle);
    return m_idleView;
}

QWidget* ZQMacPageStatusView::loadingView() {
    if (!m_loadingView) {
        m_loadingView = delegateView(Loading);
        if (!m_loadingView)
            m_loadingView = adopt(defaultLoadingView());
    }
    return m_loadingView;
}

QWidget* ZQMacPageStatusView::emptyView() {
    if (!m_emptyView) {
        m_emptyView = delegateView(Empty);
        if (!m_emptyView)
            m_emptyView = adopt(defaultEmptyView(m_role));
    }
    return m_emptyView;
}

QWidget* ZQMacPageStatusView::errorView() {
    if (!m_errorView) {
        m_errorView = delegateView(Error);
        if (!m_errorView)
            m_errorView = adopt(defaultErrorView(m_role));
    }
    return m_errorView;
}

// Made without a parent; adopt gives it the overlay as parent and so as owner.
QWidget* ZQMacPageStatusView::defaultLoadingView() {
    return new ZQMacLoadingView(m_role, nullptr, m_clock);
}

QWidget* ZQMacPageStatusView::defaultEmptyView(const ZQRoleSource& role) {
    auto* view = new QWidget;
    QLabel* label =
        Math::labelWithString(ZQLocalize::localizeCommon(role, QStringLiteral("Label_Page_Empty")));
    Math::zq_setFontSize(label, 18);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, ZQColor::colorWithHex(0xFFFFFF));
    label->setPalette(palette);
    auto* layout = new QVBoxLayout(view);
    layout->addWidget(label, 0, Qt::AlignCenter);
    return view;
}

QWidget* ZQMacPageStatusView::defaultErrorView(const ZQRoleSource& role) {
    return new ZQMacErrorView(role);
}

QWidget* ZQMacPageStatusView::adopt(QWidget* view) {
    if (!view)
        return nullptr;
    // Kept hidden among the children until its status comes.
    if (view->parentWidget() != this)
        view->setParent(this);
    // The explicit hide also keeps the child from appearing along with the overlay when that is
    // shown.
    view->hide();
    return view;
}

// The children are only hidden and stay owned by the overlay, so a cached view can be shown again
// later.
void ZQMacPageStatusView::removeAllSubviews() {
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        child->hide();
}

bool ZQMacPageStatusView::hasSubview() const {
    for (const QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // isHidden reads the child's own state, whereas isVisible would also be false whenever the
        // overlay itself is hidden.
        if (!child->isHidden())
            return true;
    }
    return false;
}

void ZQMacPageStatusView::present(QWidget* view) {
    if (view->parentWidget() != this)
        view->setParent(this);
    view->setGeometry(rect());
    view->raise();
    view->show();
    m_currentView = view;
}

void ZQMacPageStatusView::addViewForStatus(qint64 status) {
    removeAllSubviews();
    if (QWidget* view = viewForStatus(status))
        present(view);
    if (m_hideWhenIdle)
        setVisible(status != Idle);
}

void ZQMacPageStatusView::reloadViews() {
    if (auto* loading = qobject_cast<ZQMacLoadingView*>(m_loadingView.data()))
        loading->stopLoading();
    for (QPointer<QWidget>* view : {&m_idleView, &m_loadingView, &m_emptyView, &m_errorView}) {
        // If this is the view being shown, m_currentView becomes null with it.
        delete view->data();
        *view = nullptr;
    }
    addViewForStatus(m_status);
}

void ZQMacPageStatusView::layoutViews() {
    if (!hasSubview() && !m_hideWhenIdle && m_status == Idle) {
        if (QWidget* idle = idleView())
            present(idle);
    }
    // No layout manages the children, so the shown view is fitted by hand.
    if (m_currentView)
        m_currentView->setGeometry(rect());
}

void ZQMacPageStatusView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutViews();
}

// An idle view that the delegate can give only after the last resize is picked up here.
void ZQMacPageStatusView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    layoutViews();
}
